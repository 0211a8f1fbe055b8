#!/usr/bin/env bash
# Tries the package as a new lab PC would: installs it with apt into a fresh
# minimal Debian 12, starts the program
# there as a new user on Xvfb with kestrix-sim as the instrument, and takes a
# screenshot. Needs root and Debian's mirror (DEBIAN_MIRROR); takes minutes.
# Usage: scripts/try-package.sh [DEB]   (default: the one package.sh made)
# Leaves the screenshot, the install log and the program's output in
# build-package/trial/; the scratch system is removed.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap, chroot, mount)" >&2; exit 2; }
scripts/install-deps.sh --trial

version=$(sed -n 's/^project(kestrix VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
deb=${1:-build-package/kestrix_${version}_$(dpkg --print-architecture).deb}
out=build-package/trial
display=:${TRIAL_DISPLAY:-71}
root=$(mktemp -d /var/tmp/kestrix-trial.XXXXXX)
chmod 755 "$root" # it is the scratch system's /
pids=()
cleanup() {
  kill "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
  umount -R "$root/dev" "$root/proc" 2>/dev/null || true
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
rm -rf "$out"
mkdir -p "$out"

echo "Making a minimal Debian 12 in $root"
debootstrap --variant=minbase bookworm "$root" "${DEBIAN_MIRROR:-http://deb.debian.org/debian}" >"$out/debootstrap.log"
# rslave: unmounting the copy of /dev must not unmount the host's.
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mount -t proc proc "$root/proc"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
as_lab=(chroot --userspec=lab:lab "$root" env -i HOME=/home/lab PATH=/usr/bin:/bin DISPLAY="$display")

echo "Installing ${deb##*/} with apt"
cp "$deb" "$root/tmp/"
in_root apt-get update >"$out/install.log"
# Without Recommends, so the icons and the window prove Depends enough alone.
in_root apt-get install -y --no-install-recommends "/tmp/${deb##*/}" >>"$out/install.log"
in_root useradd --create-home lab

# Xvfb listens on an abstract socket too, which reaches into the chroot.
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp 2>"$out/xvfb.log" &
pids+=($!)
"${as_lab[@]}" kestrix-sim --model 17 >"$out/sim.out" &
pids+=($!)
for _ in $(seq 50); do [ -s "$out/sim.out" ] && break; sleep 0.1; done
device=$(head -n 1 "$out/sim.out")
[ -n "$device" ] || { echo "kestrix-sim did not start" >&2; exit 1; }
echo "Starting kestrix with the simulator on $device"
"${as_lab[@]}" KESTRIX_PORTS="$device" kestrix >"$out/kestrix.log" 2>&1 &
pids+=($!)
DISPLAY=$display timeout 60 xdotool search --sync --onlyvisible --name KESTRIX >/dev/null ||
  { echo "no window; the program said:" >&2; cat "$out/kestrix.log" >&2; exit 1; }
sleep 3 # the first paint
xwd -root -display "$display" | convert xwd:- "$out/shot.png"
echo "Screenshot: $out/shot.png; the program said:"
cat "$out/kestrix.log"
