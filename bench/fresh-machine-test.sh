#!/usr/bin/env bash
# Times the README's test command as a new machine runs it: in a minimal
# Debian 12 that holds only what such a machine comes with (the compiler,
# CMake, GoogleTest, Google Benchmark and the debugging tools), on a clean
# clone of this repository at REV. Needs root and Debian's mirror
# (DEBIAN_MIRROR); the base system is made once and kept in WORK.
# Usage: bench/fresh-machine-test.sh [REV]   (default: HEAD)
# Prints the seconds of the installation, the build and the tests, and
# leaves the command's output, each line behind its time, in WORK/test.log.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap, chroot, mount)" >&2; exit 2; }
rev=$(git rev-parse "${1:-HEAD}")
work=${WORK:-/var/tmp/kestrix-fresh}
base=$work/base.tar
root=$work/root
mkdir -p "$work"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
mounted=0
cleanup() {
  [ $mounted -eq 0 ] || umount -R "$root/dev" "$root/proc" 2>/dev/null || true
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
mount_root() {
  mount -t proc proc "$root/proc"
  # rslave: unmounting the copy of /dev must not unmount the host's.
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
  mounted=1
}

rm -rf --one-file-system "$root"
mkdir -p "$root"
if [ ! -f "$base" ]; then
  echo "Making the base system in $base"
  scripts/install-deps.sh --trial
  debootstrap --variant=minbase bookworm "$root" "${DEBIAN_MIRROR:-http://deb.debian.org/debian}" >"$work/debootstrap.log"
  # The host's sources, as a new machine has them: with the updates and security.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/"
    rm -f "$root/etc/apt/sources.list"
  fi
  mount_root
  in_root apt-get update -q >/dev/null
  in_root apt-get install -y -q --no-install-recommends g++ make cmake git ca-certificates \
    libgtest-dev libgmock-dev libbenchmark-dev clang-format clang-tidy cppcheck clangd bear gdb valgrind \
    heaptrack python3 perl sudo procps >"$work/base-install.log"
  in_root apt-get clean
  umount -R "$root/dev" "$root/proc"
  mounted=0
  # A new machine's package lists are not this fresh.
  rm -rf "$root"/var/lib/apt/lists/*
  tar -C "$root" -cf "$base" .
  rm -rf --one-file-system "$root"
  mkdir -p "$root"
fi

tar -C "$root" -xf "$base"
git clone -q . "$root/work/kestrix"
git -C "$root/work/kestrix" checkout -q "$rev"
mount_root
start=$(date +%s)
set +e
in_root bash -c 'cd /work/kestrix && ./scripts/test.sh' 2>&1 |
  while IFS= read -r line; do printf '%s %s\n' "$(date +%s)" "$line"; done >"$work/test.log"
status=${PIPESTATUS[0]}
set -e
end=$(date +%s)

# The installation ends with the last line before the build's first step
# (the configuration goes to the build); the tests begin with ctest's first line.
built=$(grep -m1 -B1 -E '^[0-9]+ \[1/' "$work/test.log" | head -n 1 | cut -d' ' -f1)
tested=$(grep -m1 -E '^[0-9]+ Test project' "$work/test.log" | cut -d' ' -f1)
echo "revision $rev"
echo "installation $((${built:-$end} - start)) s," \
  "configuration and build $((${tested:-$end} - ${built:-$end})) s, tests $((end - ${tested:-$end})) s, in all $((end - start)) s"
grep -E 'tests passed|tests failed' "$work/test.log" | cut -d' ' -f2- || true
exit "$status"
