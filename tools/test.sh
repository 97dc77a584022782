#!/usr/bin/env bash
# Installs what is missing, checks the formatting of every tracked C/C++ file, cross-builds the Windows
# .exe, then builds and runs the whole suite twice, the long group (ctest label `long`) included: a normal
# build (g++) and an AddressSanitizer + UndefinedBehaviorSanitizer build (clang, which also builds the fuzz
# targets). Every build treats warnings as errors. Both suites run the .exe and the Windows zip under Wine
# and fail, not skip, without them. The normal suite packs and tests the .deb itself; the sanitizer build
# is not packaged.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh --windows
jobs=$(nproc)

if ! git ls-files -z '*.c' '*.cpp' '*.h' '*.hpp' | xargs -0 clang-format --dry-run --Werror; then
  echo "tools/test.sh: format the files above with clang-format -i" >&2
  exit 1
fi

# The 32-bit Windows build and its zip, which both suites also run under Wine next to the native build;
# it compiles meshoptimizer from the Debian source of the version installed.
bash tools/fetch-source.sh libmeshoptimizer-dev build-win/meshoptimizer
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DPELLUCOR_MESHOPTIMIZER_SOURCE=build-win/meshoptimizer
cmake --build build-win -j"$jobs"
cmake --build build-win --target package
windows_exe="$PWD/build-win/run/pellucor.exe"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)
windows_zip="$PWD/build-win/pellucor-$version-win32.zip"
windows=(-DPELLUCOR_WINDOWS_EXE="$windows_exe" -DPELLUCOR_WINDOWS_ZIP="$windows_zip" -DPELLUCOR_REQUIRE_WINDOWS=ON)

# The tests and benchmarks are asked for, as tools/run-demo.sh may have configured build/ without them.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DPELLUCOR_TESTS=ON -DPELLUCOR_BENCH=ON "${windows[@]}"
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELLUCOR_SANITIZE=ON \
    -DPELLUCOR_TESTS=ON -DPELLUCOR_BENCH=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "${windows[@]}"
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan -j"$jobs" --output-on-failure
