#!/usr/bin/env bash
# Installs the Debian packages the program needs, if any are missing; with
# --package also those that make and check the Debian package, with --tests
# those and the ones of the tests, the benchmarks and the fuzz targets, with
# --trial those that try the package in a scratch system.
set -euo pipefail

# zlib1g-dev: libxlsxwriter's pkg-config file links -lz, and its -dev
# package does not pull zlib's in.
packages=(
  cmake ninja-build g++ pkg-config mold
  qt6-base-dev qt6-serialport-dev qt6-svg-dev libqt6svg6
  libxlsxwriter-dev zlib1g-dev libx11-dev fonts-dejavu-core
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  unzip poppler-utils
)
package_packages=(
  dpkg-dev file help2man lintian appstream desktop-file-utils
)
trial_packages=(
  debootstrap xvfb x11-apps imagemagick xdotool
)

case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}" "${package_packages[@]}") ;;
  --package) packages+=("${package_packages[@]}") ;;
  --trial) packages+=("${trial_packages[@]}") ;;
  *) echo "usage: $0 [--tests | --package | --trial]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
