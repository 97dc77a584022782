#!/bin/sh
# The suite's check that its tests leave the user's home as they found it: "snapshot FILE" lists $HOME
# (type, size, change time and path of every entry, six levels deep, as a test writing there changes a
# folder within them) before any test runs; "compare FILE" afterwards names what was added, changed or
# removed. Something else writing to $HOME while the suite runs shows here too. Folders named after FILE
# (the source and build trees, which may lie in $HOME, as in a clone there) are left out.
set -eu
mode=$1
file=$2
shift 2
list() {
  for dir in "$@"; do
    set -- "$@" -path "$(printf '%s' "$dir" | sed 's/[][*?\\]/\\&/g')" -prune -o
    shift
  done
  find "$HOME" -xdev -maxdepth 6 "$@" -printf '%y %s %T@ %p\n' 2>/dev/null | sort -k4
}
case "$mode" in
snapshot) list "$@" >"$file" ;;
compare)
  list "$@" >"$file.after"
  if ! diff "$file" "$file.after" >"$file.diff"; then
    echo "$HOME changed while the tests ran (< before, > after; a program outside the suite writing there shows too):" >&2
    cat "$file.diff" >&2
    exit 1
  fi
  ;;
*)
  echo "usage: home_check.sh snapshot|compare FILE [FOLDER ...]" >&2
  exit 2
  ;;
esac
