#!/usr/bin/env bash
# CI's check that the README's set-up works on a fresh machine: makes a bare Debian 12 root (mmdebstrap,
# minbase) from the Debian archive that this machine's apt is configured with, and inside it does what the
# README tells a new user to: install git, clone the source, run the demo headless (with only the demo's
# own packages), then the test command, which installs the rest. Nothing is cached: every package is
# fetched anew, so a package missing from tools/install-deps.sh fails here. The root lives in a temporary folder and is unmounted and removed however the run ends.
# Needs root. Usage: .ci/fresh-root.sh [command run in the clone instead of the README's two]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
inner=${1:-bash tools/run-demo.sh --headless && bash tools/test.sh}

if [[ $(id -u) -ne 0 ]]; then
  echo ".ci/fresh-root.sh: needs root (mmdebstrap, mount, chroot)" >&2
  exit 1
fi
if ! command -v mmdebstrap >/dev/null; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends mmdebstrap
fi

# The Debian 12 entries of this machine's apt sources, one-line or deb822, as one-line entries.
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  if [[ -f $f ]]; then sources+=("$f"); fi
done
mapfile -t mirrors < <(awk '
  function emit(types, uris, suites, comps,   t, u, s, nt, nu, ns, i, j, k) {
    nt = split(types, t, " "); nu = split(uris, u, " "); ns = split(suites, s, " ")
    for (i = 1; i <= nt; i++) if (t[i] == "deb")
      for (j = 1; j <= nu; j++) for (k = 1; k <= ns; k++)
        if (s[k] ~ /^bookworm(-updates|-security)?$/) print "deb " u[j] " " s[k] " " comps
  }
  function flush() {
    if (enabled != "no") emit(f["types"], f["uris"], f["suites"], f["components"])
    delete f; enabled = ""
  }
  FNR == 1 { flush(); deb822 = FILENAME ~ /\.sources$/ }
  /^[ \t]*#/ { next }
  !deb822 {
    sub(/\[[^]]*\]/, "")
    if ($1 == "deb" && NF >= 4) {
      comps = $4; for (i = 5; i <= NF; i++) comps = comps " " $i
      emit("deb", $2, $3, comps)
    }
    next
  }
  /^[ \t]*$/ { flush(); next }
  /^[A-Za-z-]+:/ {
    key = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1)
    gsub(/^[ \t]+|[ \t]+$/, "", value)
    if (key == "enabled") enabled = tolower(value); else f[key] = value
  }
  END { flush() }
' "${sources[@]}" /dev/null | sort -u)
if [[ ${#mirrors[@]} -eq 0 ]]; then
  echo ".ci/fresh-root.sh: no Debian 12 (bookworm) entry in /etc/apt/sources.list*" >&2
  exit 1
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/pellucor-fresh-root.XXXXXX")
chmod 755 "$root" # a root folder's mode, which apt's download user needs
mounts=()
cleanup() {
  local status=$? i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true
  done
  # Never remove through a mount that is still there.
  if findmnt -rn -o TARGET | grep -q "^$root"; then
    echo ".ci/fresh-root.sh: $root still has mounts; left in place" >&2
  else
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mount_in() { # mount_in TARGET mount-arguments...
  local target=$root$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounts+=("$target")
  mount --make-private "$target"
}

echo "fresh root in $root from: ${mirrors[*]}"
mmdebstrap --variant=minbase --mode=root bookworm "$root" "${mirrors[@]}"

mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount_in /dev/shm --bind /dev/shm
mount_in /src --bind -o ro "$repo"
# A bind mount takes "ro" only on a remount.
mount -o remount,bind,ro "$root/src"

# As the README has it, as root: git first, then the source, then the headless demo and the test command.
chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -euxo pipefail -c "
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q git
    git clone -q file:///src /root/pellucor
    cd /root/pellucor
    $inner"
