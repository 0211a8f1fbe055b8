#!/usr/bin/env bash
# Installs the Debian packages the program needs, if any are missing. With
#   --test-build  also those that build the tests, benchmarks and fuzz targets;
#   --test-tools  only the programs the tests run (no build packages);
#   --tests       both of these;
#   --package     also those that make and check the Debian package;
#   --trial       also those that try the package in a scratch system.
# After the choice: --no-prompt never asks for a password (for a run in the
# background); --check installs nothing and fails if anything is missing.
set -euo pipefail

# zlib1g-dev: libxlsxwriter's pkg-config file links -lz, and its -dev
# package does not pull zlib's in.
packages=(
  cmake ninja-build g++ pkg-config mold
  qt6-base-dev qt6-serialport-dev qt6-svg-dev libqt6svg6
  libxlsxwriter-dev zlib1g-dev libssl-dev libx11-dev fonts-dejavu-core fonts-wqy-microhei
)
# qt6-base-private-dev: the offscreen platform has no screen reader to switch
# accessibility on, so the tests that listen to its events switch it on themselves.
test_build_packages=(libgtest-dev libgmock-dev libbenchmark-dev qt6-base-private-dev clang-format)
package_packages=(
  dpkg-dev file help2man lintian appstream desktop-file-utils
)
# locales-all: one test needs a locale with a decimal comma.
test_tool_packages=(unzip poppler-utils locales-all "${package_packages[@]}")
trial_packages=(
  debootstrap xvfb x11-apps imagemagick xdotool
)

prompt=1 check=0
case "${2:-}" in
  "") ;;
  --no-prompt) prompt=0 ;;
  --check) check=1 ;;
  *) echo "$0: unknown option ${2}" >&2; exit 2 ;;
esac
case "${1:-}" in
  "") ;;
  --test-build) packages+=("${test_build_packages[@]}") ;;
  --test-tools) packages=("${test_tool_packages[@]}") ;;
  --tests) packages+=("${test_build_packages[@]}" "${test_tool_packages[@]}") ;;
  --package) packages+=("${package_packages[@]}") ;;
  --trial) packages+=("${trial_packages[@]}") ;;
  *) echo "usage: $0 [--test-build | --test-tools | --tests | --package | --trial] [--no-prompt | --check]" >&2; exit 2 ;;
esac
# The tests that read the report with LibreOffice take whichever one is
# installed; the one without a desktop conflicts with the full one.
case "${1:-}" in
  --test-tools | --tests) command -v soffice >/dev/null || packages+=(libreoffice-calc-nogui) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
[ $check -eq 0 ] || exit 1

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
  [ $prompt -eq 1 ] || sudo+=(-n)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
