#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the release files in dist/: the Debian package and a .tar.gz of the
# same files, built in Debian 11 so that they run there and on every newer
# system (scripts/release_linux.sh, build-release/);
# Kelini-<version>-windows-x64.zip: the stripped Kelini.exe of the Windows
# build that scripts/windows.sh tests (build-win/), with README.txt and
# LICENSE.txt; the source archive of the commit; and SHA256SUMS of them all.
# Every time stamp is the last commit's (SOURCE_DATE_EPOCH), so one commit
# gives the same bytes. Installs what it needs; then checks the package with
# lintian and the desktop entry, metainfo and man page with their
# validators, and lists what each file holds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh release
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
rm -rf dist
mkdir dist

echo "== release: Linux, built in Debian 11 (build-release/)"
bash scripts/release_linux.sh build-release
cp build-release/packages/*.deb build-release/packages/*.tar.gz dist/
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build-release/CMakeCache.txt)

echo "== release: Windows (build-win/)"
bash scripts/windows.sh build-win --build-only
(cd build-win && cpack -B "$root/build-win/packages" >/dev/null)
# The zip again, its entries in name order with the commit's time (CPack
# keeps the order the folder lists them in, which differs between file
# systems).
python3 - build-win/packages/*.zip dist/ <<'EOF_PY'
import os, sys, time, zipfile
source, folder = sys.argv[1], sys.argv[2]
stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
with zipfile.ZipFile(source) as old, zipfile.ZipFile(
        os.path.join(folder, os.path.basename(source)), "w", zipfile.ZIP_DEFLATED) as new:
    for entry in sorted(old.infolist(), key=lambda e: e.filename):
        copy = zipfile.ZipInfo(entry.filename, stamp)
        copy.external_attr = entry.external_attr
        copy.create_system = 3
        copy.compress_type = zipfile.ZIP_DEFLATED
        new.writestr(copy, old.read(entry))
EOF_PY

echo "== release: source (git archive of the commit)"
git archive --format=tar.gz --prefix="kelini-$version/" -o "dist/kelini-$version-source.tar.gz" HEAD
(cd dist && sha256sum -- * >SHA256SUMS)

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
    *-source.tar.gz) tar -tzf "$file" | wc -l | sed 's/$/ files/' ;;
    *.tar.gz) tar -tvzf "$file" ;;
    *.zip) python3 -m zipfile -l "$file" ;;
    */SHA256SUMS) cat "$file" ;;
  esac
done
