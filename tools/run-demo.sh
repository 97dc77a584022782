#!/usr/bin/env bash
# Installs what is missing, builds the demo and starts it in its working directory on $DISPLAY.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target pellucor -j"$(nproc)"

if [[ -z "${DISPLAY:-}" ]]; then
    echo "pellucor: no X display (DISPLAY is not set)." >&2
    echo "Run it under a virtual X server instead: xvfb-run -s '-screen 0 1280x1024x24' bash tools/run-demo.sh" >&2
    exit 1
fi
cd build/run
exec ./pellucor
