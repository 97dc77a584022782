#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture, from a real run of the demo: builds the program and
# the screenshot tool, which runs the program on a private Xvfb from a copy of its working directory.
# BUILD_DIR picks the build directory (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"

bash tools/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target pellucor screenshot -j"$(nproc)"

mkdir -p docs
"$build/tools/screenshot" "$build/run/pellucor" "$build/run" docs/screenshot.png
