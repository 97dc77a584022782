#!/usr/bin/env bash
# Unpacks the Debian source package of an installed package, at the installed version, into FOLDER (its
# patches applied and its checksums checked by dpkg-source), for a build that compiles it itself (the
# Windows cross build). The source comes from the archive apt installed the package from, through a
# private apt set-up that leaves the system's own untouched; nothing is done when FOLDER already holds it.
# Usage: tools/fetch-source.sh PACKAGE FOLDER
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: tools/fetch-source.sh PACKAGE FOLDER" >&2
  exit 2
fi
package=$1
folder=${2%/}
fail() {
  echo "tools/fetch-source.sh: $*" >&2
  exit 1
}
# The first error a tool logged, to end the failure's line with.
why() {
  local line
  line=$(grep -m1 -E '^(W: Failed to fetch|E: |dpkg-source: error)' "$work/log" || tail -n1 "$work/log")
  echo "${line:+: $line}"
}

if ! read -r source version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$package" 2>/dev/null); then
  fail "$package is not installed (dpkg-query)"
fi
stamp="$source $version"
if [[ -f $folder/.fetched && $(<"$folder/.fetched") == "$stamp" ]]; then
  exit 0
fi
# Another version's unpacked source is replaced; anything else is left alone.
if [[ -e $folder && ! -f $folder/.fetched ]]; then
  fail "$folder is there and holds no source this script unpacked: remove it or name another folder"
fi

# The archive and suite of the installed version, as apt lists them: "URI suite/component".
read -r uri place < <(LC_ALL=C apt-cache policy "$package" |
  awk '/^ \*\*\* / { mine = 1; next } /^     [^ ]/ { mine = 0 } mine && $2 ~ /:\/\// { print $2, $3; exit }') || true
if [[ -z ${uri:-} || $place != */* ]]; then
  fail "no archive in apt's sources offers $package $version (apt-cache policy)"
fi

parent=$(dirname "$folder")
mkdir -p "$parent"
work=$(cd "$parent" && mktemp -d "$PWD/.fetch-source.XXXXXX")
trap 'rm -rf "$work"' EXIT
# apt downloads as its own unprivileged user, which needs to reach these folders.
chmod 755 "$work"
mkdir -p "$work/parts" "$work/lists/partial" "$work/cache/archives/partial" "$work/get"
chmod 777 "$work/get"
printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$uri" "${place%%/*}" "${place#*/}" \
  >"$work/parts/source.sources"
apt=(-q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/parts" -o "Dir::State::Lists=$work/lists"
  -o "Dir::Cache=$work/cache")
if ! apt-get "${apt[@]}" update >"$work/log" 2>&1 ||
  ! (cd "$work/get" && apt-get "${apt[@]}" source --download-only "$source=$version") >>"$work/log" 2>&1; then
  fail "could not download the source of $source $version from $uri (apt-get source)$(why)"
fi
if ! dpkg-source -x "$work/get/${source}_${version#*:}.dsc" "$work/tree" >>"$work/log" 2>&1; then
  fail "could not unpack the source of $source $version (dpkg-source -x)$(why)"
fi
echo "$stamp" >"$work/tree/.fetched"
rm -rf "$folder"
mv "$work/tree" "$folder"
echo "$source $version unpacked in $folder"
