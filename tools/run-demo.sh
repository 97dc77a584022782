#!/usr/bin/env bash
# Installs what building and running the demo needs (none of the test tools), builds the demo and starts
# it in its working directory on $DISPLAY. With --headless it runs it on a private Xvfb instead, for a
# machine without a display, and writes a picture of its window (default build/headless.png).
# Usage: tools/run-demo.sh [--headless [output.png]]
# BUILD_DIR picks the build directory (default build/); one that is configured already keeps its settings.
set -euo pipefail
usage="usage: tools/run-demo.sh [--headless [output.png]]"
headless=false
case "${1:-}" in
  "") [[ $# -eq 0 ]] || { echo "$usage" >&2; exit 2; } ;;
  --headless) headless=true; [[ $# -le 2 ]] || { echo "$usage" >&2; exit 2; } ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
output=$(realpath -m "${2:-$(dirname "$0")/../${BUILD_DIR:-build}/headless.png}")
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"

# Said before anything is installed or built, as neither would help.
if ! $headless && [[ -z "${DISPLAY:-}" ]]; then
  echo "tools/run-demo.sh: no X display (DISPLAY is not set)." >&2
  echo "Run the demo on a private X server instead, which writes a picture of its window:" >&2
  echo "    bash tools/run-demo.sh --headless" >&2
  exit 1
fi

bash tools/install-deps.sh --run
# The tests and benchmarks need packages of the test command's own.
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLUCOR_TESTS=OFF -DPELLUCOR_BENCH=OFF
fi

if $headless; then
  cmake --build "$build" --target pellucor screenshot -j"$(nproc)"
  mkdir -p "$(dirname "$output")"
  "$build/tools/screenshot" --no-window-manager "$build/run/pellucor" "$build/run" "$output"
  echo "The demo ran on a private X server; its window is in $output"
  exit 0
fi
cmake --build "$build" --target pellucor -j"$(nproc)"
cd "$build/run"
exec ./pellucor
