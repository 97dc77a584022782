#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture, from a real run of the demo: builds the program and
# the screenshot tool, which runs the program on a private Xvfb from a copy of its working directory.
# Usage: tools/screenshot.sh [output.png]   (default docs/screenshot.png)
# BUILD_DIR picks the build directory (default build/); one that is configured already keeps its settings.
set -euo pipefail
output=$(realpath -m "${1:-$(dirname "$0")/../docs/screenshot.png}")
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"

bash tools/install-deps.sh
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target pellucor screenshot -j"$(nproc)"

mkdir -p "$(dirname "$output")"
"$build/tools/screenshot" "$build/run/pellucor" "$build/run" "$output"
