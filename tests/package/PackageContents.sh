#!/usr/bin/env bash
# Checks the Debian package DEB as a lab PC would meet it: the Depends that
# the library scan cannot see, the files, valid desktop and AppStream
# metadata, manual pages, the udev rule, the changelog's version and the
# maintainer scripts. Every failed check is listed, then the status is 1.
set -euo pipefail
deb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The SVG plugins are loaded at run time and the report document's font is
# read by name; the rest comes from the library scan.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6svg6 fonts-dejavu-core libqt6widgets6 libqt6serialport6 libxlsxwriter libssl3; do
  [[ ", $depends" == *", $package"* ]] || fail "Depends lacks $package: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$work/control"
for file in usr/bin/kestrix usr/bin/kestrix-cli usr/bin/kestrix-sim usr/libexec/kestrix/kestrix-pdf \
    usr/share/man/man1/kestrix.1.gz usr/share/man/man1/kestrix-cli.1.gz usr/share/man/man1/kestrix-sim.1.gz \
    usr/share/applications/kestrix.desktop usr/share/mime/packages/kestrix.xml \
    usr/share/icons/hicolor/scalable/apps/kestrix.svg usr/share/metainfo/com.orvantec.kestrix.metainfo.xml \
    usr/share/doc/kestrix/copyright usr/share/doc/kestrix/changelog.gz; do
  [ -f "$root/$file" ] || fail "not in the package: $file"
done
# The checks below read these files.
[ "$failures" -eq 0 ] || exit 1

appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null || fail "AppStream metadata not valid"
desktop-file-validate "$root/usr/share/applications/kestrix.desktop" || fail "desktop entry not valid"

# Each page is the program's own --help: its synopsis names the program.
for program in kestrix kestrix-cli kestrix-sim; do
  synopsis=$(zcat "$root/usr/share/man/man1/$program.1.gz" | grep -A1 -xF ".SH SYNOPSIS" | tail -n 1)
  [ "$synopsis" = ".B $program" ] || fail "$program.1's synopsis does not name $program: $synopsis"
done

# The seat's access list is set by 73-seat-late.rules, so the tag must come
# before it, on the USB-serial adapters and nothing else.
matches_kernel() {
  local rule=$1 device=$2 pattern patterns
  IFS='|' read -ra patterns <<<"$(sed -n 's/.*KERNEL=="\([^"]*\)".*/\1/p' "$rule")"
  for pattern in "${patterns[@]}"; do
    # shellcheck disable=SC2053 # the rule's own glob
    [[ $device == $pattern ]] && return 0
  done
  return 1
}
rule=$(find "$root/usr/lib/udev/rules.d" -name '*kestrix*.rules' 2>/dev/null | head -n 1)
if [ -z "$rule" ]; then
  fail "no udev rule"
else
  [[ ${rule##*/} < 73-seat-late.rules ]] || fail "udev rule ${rule##*/} comes after 73-seat-late.rules"
  grep -q 'TAG+="uaccess"' "$rule" || fail "udev rule does not tag for the seat"
  for device in ttyUSB0 ttyUSB12 ttyACM0; do matches_kernel "$rule" "$device" || fail "udev rule misses $device"; done
  for device in ttyS0 tty1 ttyprintk; do ! matches_kernel "$rule" "$device" || fail "udev rule takes $device"; done
fi

zcat "$root/usr/share/doc/kestrix/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$changelog_version" = "$(dpkg-deb -f "$deb" Version)" ] ||
  fail "changelog's last entry is $changelog_version, the package $(dpkg-deb -f "$deb" Version)"

# The maintainer scripts refresh the databases whose tools are there and pass
# over those that are missing.
stubs=$work/stubs
mkdir "$stubs"
for tool in update-mime-database update-desktop-database udevadm; do
  # shellcheck disable=SC2016 # expanded by the stub
  printf '#!/bin/sh\necho "${0##*/} $*" >>"%s/calls"\n' "$work" >"$stubs/$tool"
  chmod +x "$stubs/$tool"
done
for script in postinst postrm; do
  [ -x "$work/control/$script" ] || { fail "no executable $script"; continue; }
  env PATH=/nonexistent /bin/sh "$work/control/$script" configure || fail "$script fails without its tools"
  rm -f "$work/calls"
  env PATH="$stubs:/usr/bin:/bin" "$work/control/$script" configure || fail "$script fails"
  grep -qxF "update-mime-database /usr/share/mime" "$work/calls" || fail "$script leaves the MIME database"
  grep -qxF "update-desktop-database -q /usr/share/applications" "$work/calls" || fail "$script leaves the desktop database"
done

[ "$failures" -eq 0 ]
