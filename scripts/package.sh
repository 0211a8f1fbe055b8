#!/usr/bin/env bash
# Builds the release into build-package/ and makes the Debian package
# build-package/kestrix_VERSION_ARCH.deb. Arguments go to the configure step,
# e.g. -DCMAKE_CXX_COMPILER_LAUNCHER=ccache.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package

# Debian's hardening flags, as its own package builds get them; the binaries
# are stripped anyway, so no debug information.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" "$@" >/dev/null
cmake --build build-package --parallel "$(nproc)"
cpack --config build-package/CPackConfig.cmake -B build-package
