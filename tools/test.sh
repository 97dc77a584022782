#!/usr/bin/env bash
# Installs what is missing, cross-builds the Windows .exe, then builds and runs the whole suite twice: a
# normal build (g++) and an AddressSanitizer + UndefinedBehaviorSanitizer build (clang, which also builds
# the fuzz targets). Both run the .exe under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh --windows
jobs=$(nproc)

# The 32-bit Windows build, which both suites also run under Wine next to the native build.
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
cmake --build build-win -j"$jobs"
windows_exe="$PWD/build-win/run/pellucor.exe"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLUCOR_WINDOWS_EXE="$windows_exe"
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELLUCOR_SANITIZE=ON \
    -DPELLUCOR_BENCH=OFF -DPELLUCOR_WINDOWS_EXE="$windows_exe"
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan -j"$jobs" --output-on-failure
