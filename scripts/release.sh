#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the release files in dist/: the Debian package and a .tar.gz of the
# same files, built in Debian 11 so that they run there and on every newer
# system (scripts/release_linux.sh, build-release/);
# Kelini-<version>-windows-x64.zip: the stripped Kelini.exe of the Windows
# build that scripts/windows.sh tests (build-win/), with README.txt and
# LICENSE.txt; the source archive of the commit; and SHA256SUMS of them all.
# Every time stamp is the last commit's (SOURCE_DATE_EPOCH), and the files'
# modes, the time zone and the locale are the script's own, so one commit
# gives the same bytes whatever umask, TZ and LANG the builder has. Installs
# what it needs; then checks the package with lintian and the desktop entry,
# metainfo and man page with their validators, and lists what each file
# holds. The files are made in build-dist/ and moved into dist/ only once
# every check has passed; a failed release leaves no dist/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
umask 022
export TZ=UTC LC_ALL=C.UTF-8
unset LANG LANGUAGE

rm -rf dist build-dist
bash scripts/setup.sh release
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
mkdir build-dist

echo "== release: Linux, built in Debian 11 (build-release/)"
bash scripts/release_linux.sh build-release
cp build-release/packages/*.deb build-release/packages/*.tar.gz build-dist/
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build-release/CMakeCache.txt)

echo "== release: Windows (build-win/)"
bash scripts/windows.sh build-win --build-only
(cd build-win && cpack -B "$root/build-win/packages" >/dev/null)
# The zip again, its entries in name order with the commit's time (CPack
# keeps the order the folder lists them in, which differs between file
# systems).
python3 - build-win/packages/*.zip build-dist/ <<'EOF_PY'
import os, sys, time, zipfile
source, folder = sys.argv[1], sys.argv[2]
stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
with zipfile.ZipFile(source) as old, zipfile.ZipFile(
        os.path.join(folder, os.path.basename(source)), "w", zipfile.ZIP_DEFLATED) as new:
    for entry in sorted(old.infolist(), key=lambda e: e.filename):
        copy = zipfile.ZipInfo(entry.filename, stamp)
        # rwxr-xr-x for a folder or a program, rw-r--r-- for the rest,
        # whatever the builder's umask gave CPack.
        mode = entry.external_attr >> 16
        kind = 0o040000 if entry.is_dir() else 0o100000
        bits = 0o755 if entry.is_dir() or mode & 0o100 else 0o644
        copy.external_attr = (kind | bits) << 16
        copy.create_system = 3
        copy.compress_type = zipfile.ZIP_DEFLATED
        new.writestr(copy, old.read(entry))
EOF_PY

echo "== release: source (git archive of the commit)"
git archive --format=tar.gz --prefix="kelini-$version/" -o "build-dist/kelini-$version-source.tar.gz" HEAD

echo "== release: checks"
deb=$(ls build-dist/*.deb)
lintian --fail-on error,warning --info "$deb"  # an error or a warning stops the release
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
dpkg-deb -x "$deb" "$staging"
desktop-file-validate "$staging"/usr/share/applications/*.desktop "$staging"/usr/share/kio/servicemenus/*.desktop
appstreamcli validate --no-net "$staging"/usr/share/metainfo/*.metainfo.xml
man --warnings -l "$staging"/usr/share/man/man1/kelini.1.gz >/dev/null
# The plain-text guides, as a player reads them (tests/e2e/readme_test.sh).
tar -xzf build-dist/kelini-*-linux-x86_64.tar.gz -C "$staging" --wildcards --strip-components=1 "*/README.txt"
python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("README.txt"))' \
  build-dist/Kelini-*-windows-x64.zip >"$staging/README-windows.txt"
bash tests/e2e/readme_test.sh --crlf "$staging/README.txt" "$staging/README-windows.txt" README.md

(cd build-dist && sha256sum -- * >SHA256SUMS)
mv build-dist dist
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
