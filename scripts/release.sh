#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the release files in dist/: the Debian package and a .tar.gz of the
# same files (built as a distribution builds, in build-release/), and
# Kelini-<version>-windows-x64.zip: the stripped Kelini.exe of the Windows
# build that scripts/windows.sh tests (build-win/), with README.txt and
# LICENSE.txt. Installs what it needs; then checks the package with lintian
# and the desktop entry, metainfo and man page with their validators, and
# lists what each file holds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

bash scripts/setup.sh release
source scripts/distro_flags.sh
rm -rf dist
mkdir dist

echo "== release: Linux (build-release/)"
cmake -G Ninja -S "$root" -B build-release "${distro_flags[@]}" -DKELINI_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build-release -j "$jobs"
(cd build-release && cpack -B "$root/build-release/packages" >/dev/null)
cp build-release/packages/*.deb build-release/packages/*.tar.gz dist/

echo "== release: Windows (build-win/)"
bash scripts/windows.sh build-win --build-only
(cd build-win && cpack -B "$root/build-win/packages" >/dev/null)
cp build-win/packages/*.zip dist/

echo "== release: checks"
deb=$(ls dist/*.deb)
lintian --fail-on error,warning --info "$deb"  # an error or a warning stops the release
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
dpkg-deb -x "$deb" "$staging"
desktop-file-validate "$staging"/usr/share/applications/*.desktop "$staging"/usr/share/kio/servicemenus/*.desktop
appstreamcli validate --no-net "$staging"/usr/share/metainfo/*.metainfo.xml
man --warnings -l "$staging"/usr/share/man/man1/kelini.1.gz >/dev/null

for file in dist/*; do
  echo "== $file"
  case $file in
    *.deb) dpkg-deb --info "$file" control; dpkg-deb --contents "$file" ;;
    *.tar.gz) tar -tvzf "$file" ;;
    *.zip) python3 -m zipfile -l "$file" ;;
  esac
done
