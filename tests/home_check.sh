#!/bin/sh
# The suite's check that its tests leave the user's home as they found it: "snapshot FILE" lists $HOME
# (type, size, change time and path of every entry, six levels deep, as a test writing there changes a
# folder within them) before any test runs; "compare FILE" afterwards names what was added, changed or
# removed. Something else writing to $HOME while the suite runs shows here too.
set -eu
list() {
  find "$HOME" -xdev -maxdepth 6 -printf '%y %s %T@ %p\n' 2>/dev/null | sort -k4
}
case "$1" in
snapshot) list >"$2" ;;
compare)
  list >"$2.after"
  if ! diff "$2" "$2.after" >"$2.diff"; then
    echo "$HOME changed while the tests ran (< before, > after; a program outside the suite writing there shows too):" >&2
    cat "$2.diff" >&2
    exit 1
  fi
  ;;
*)
  echo "usage: home_check.sh snapshot|compare FILE" >&2
  exit 2
  ;;
esac
