#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; installs only what is missing.
# Usage: tools/install-deps.sh [--run | --windows]
#   --run      only what building and running the demo needs, headless too (tools/run-demo.sh)
#   (none)     that, and the tests', sanitizers' and packaging's tools
#   --windows  all of that, and the mingw-w64 cross compiler, NSIS and 32-bit Wine (tools/test.sh)
set -euo pipefail

# Xvfb and xauth give the demo a private X server where no display is (run-demo.sh --headless); libpng
# is for the generated icons and the screenshot; libstb-dev is the header-only image decoder both builds
# compile (the Windows one from the same folder).
run_packages=(
  build-essential cmake ninja-build pkg-config
  libx11-dev libxext-dev libxft-dev libxtst-dev libgl-dev libgl1-mesa-dri libglu1-mesa-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core libpng-dev libstb-dev xvfb xauth
  libmeshoptimizer-dev
)
# llvm gives the sanitizers' llvm-symbolizer, which clang only recommends.
test_packages=(
  clang libclang-rt-14-dev llvm clang-format fuse3 libfuse3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libtinyobjloader-dev
  openbox x11-utils xdotool wmctrl
  dpkg-dev file binutils lintian devscripts fontconfig desktop-file-utils appstream
)
# Wine loads libGL through GLVND at run time (a recommend only, so listed); glu32 is Wine's own.
# gcc-multilib builds process_bench's 32-bit swap counter for programs under Wine.
windows_packages=(
  unzip g++-mingw-w64-i686 binutils-mingw-w64-i686 nsis wine wine32:i386 fonts-wine gcc-multilib
  libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386
  libxrender1:i386 libxrandr2:i386 libxi6:i386 libxfixes3:i386 libxcursor1:i386
)

case "${1:-}" in
  --run) want=("${run_packages[@]}") ;;
  "") want=("${run_packages[@]}" "${test_packages[@]}") ;;
  --windows) want=("${run_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}") ;;
  *)
    echo "usage: tools/install-deps.sh [--run | --windows]" >&2
    exit 2
    ;;
esac

sudo=""
if [[ $(id -u) -ne 0 ]]; then
  sudo="sudo"
fi

if [[ "${1:-}" == "--windows" ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
