#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Linux release files, built in the oldest Debian the release supports
# (Debian 11: C library 2.31, SDL 2.0.14, GCC 10, CMake 3.18), so that the
# program runs on it and everything newer. release.sh and test.sh run it:
#
#   scripts/release_linux.sh [BUILD_DIR]   (default build-release)
#
# leaves the .deb and the .tar.gz in BUILD_DIR/packages/. The Debian 11
# system is made or completed first and kept in .cache/systems/ (see
# debian_system.sh); the build runs inside it as Debian's packagers build,
# with every time stamp taken from the last commit (SOURCE_DATE_EPOCH), so
# that one commit gives the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
# The same bytes whatever the builder's umask, time zone and locale.
umask 022
export TZ=UTC LC_ALL=C.UTF-8

bash scripts/setup.sh release-system
# The last commit's time; in an unpacked source archive (no git), its files'
# time, which is the same.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null ||
  date -r CMakeLists.txt +%s)}
export SOURCE_DATE_EPOCH
rm -rf "$build/packages"
bash scripts/debian_system.sh run bullseye-build bash -c '
  set -euo pipefail
  source scripts/distro_flags.sh
  cmake -G Ninja -S . -B "$1" "${distro_flags[@]}" -DKELINI_TESTS=OFF \
    -DKELINI_REQUIRE_SCREEN_READERS=ON -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
  cmake --build "$1" -j "$(nproc)"
  cd "$1" && cpack -B "$PWD/packages" >/dev/null
  # The tarball again, its entries in name order (CPack keeps the order the
  # folder lists them in, which differs between file systems).
  tarball=$(ls packages/*.tar.gz)
  unpacked=$(mktemp -d)
  trap "rm -rf $unpacked" EXIT
  tar -xzf "$tarball" -C "$unpacked"
  tar -C "$unpacked" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
    --numeric-owner --mode=u+rwX,go+rX,go-w --format=gnu -cf - $(ls -A "$unpacked") |
    gzip -9n >"$tarball"' sh "$build"
