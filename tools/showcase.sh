#!/usr/bin/env bash
# Makes the README's lighting pictures from real runs: the pawn and the mug of tools/make_showcase,
# each fitted to a leaf, flat and with --shade (the mug with --up z, as it is written with +Z up); and
# the materials picture: tools/make_textured's house, lit, with --materials.
# Usage: tools/showcase.sh [folder]   (default docs/)   BUILD_DIR picks the build (default build/).
set -euo pipefail
output=$(realpath -m "${1:-$(dirname "$0")/../docs}")
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
cmake --build "$build" --target pellucor screenshot make_showcase make_textured -j"$(nproc)"

models=$(mktemp -d)
trap 'rm -rf "$models"' EXIT
"$build/tools/make_showcase" "$models/pawn.obj" "$models/mug.obj"
"$build/tools/make_textured" "$models"
mkdir -p "$output"
shot() { "$build/tools/screenshot" "$build/run/pellucor" "$build/run" "$output/$1" "${@:2}"; }
shot showcase-pawn-flat.png --fit "$models/pawn.obj"
shot showcase-pawn-shaded.png --fit --shade "$models/pawn.obj"
shot showcase-mug-flat.png --fit --up z "$models/mug.obj"
shot showcase-mug-shaded.png --fit --shade --up z "$models/mug.obj"
shot showcase-house-materials.png --shade --materials "$models/house.obj"
