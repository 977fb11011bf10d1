#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build: cross-compiles the self-contained build-win/Kelini.exe
# with mingw-w64 and runs every test of that build under Wine: the unit tests
# of the platform, the mount list, the toolkit and the windows, then the
# end-to-end tests of Kelini.exe on Xvfb with openbox. Exits non-zero when the
# build or any test fails; prints how long each part took.
#
#   scripts/windows.sh [BUILD_DIR] [--build-only]      (default build-win)
# --build-only stops after the build and its DLL check (scripts/release.sh).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-win}
jobs=$(nproc)
start=$SECONDS

say() { echo "== windows: $*"; }

say "cross build ($build)"
cmake -G Ninja -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKELINI_WERROR=ON >/dev/null || exit 1
cmake --build "$build" -j "$jobs" || exit 1
built=$SECONDS

# Kelini.exe needs no DLL beside it: only the system's own.
imports=$(x86_64-w64-mingw32-objdump -p "$build/Kelini.exe" | awk '/DLL Name:/ {print $3}')
for dll in $imports; do
  case ${dll,,} in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | advapi32.dll) ;;
    *) echo "Kelini.exe needs $dll beside it" >&2; exit 1 ;;
  esac
done
[ "${2:-}" = --build-only ] && exit 0

say "preparing the Wine prefixes"
for prefix in "$build/wineprefix" "$build/wineprefix-e2e"; do
  timeout 300 tests/testutil/wine_run.sh "$(realpath -m "$prefix")" || exit 1
done
prepared=$SECONDS

# One wineserver for the unit tests' prefix for the whole run, so that tests
# starting and ending in parallel never meet a server on its way out. (The
# end-to-end prefix keeps a server a test: each program there must be the
# first of a session, on its own display.)
unit_prefix=$(realpath -m "$build/wineprefix")
wineserver=$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
# The session's background programs start with it, away from any test's
# output, which they would otherwise hold open.
WINEPREFIX=$unit_prefix "$wineserver" -p </dev/null >/dev/null 2>&1 || true
timeout 120 tests/testutil/wine_run.sh "$unit_prefix" wineboot </dev/null >/dev/null 2>&1 || true

# A small volume for the full-disk case, where this machine lets us mount one.
small=$build/small-volume
locked=$build/locked-folder no_replace=$build/no-replace-folder
unmark() { chattr -i -a "$locked" "$no_replace" 2>/dev/null || true; }
cleanup() {
  mountpoint -q "$small" 2>/dev/null && umount "$small"
  unmark
  WINEPREFIX=$unit_prefix "$wineserver" -k 2>/dev/null || true
}
trap cleanup EXIT
mkdir -p "$small"
if mountpoint -q "$small" || mount -t tmpfs -o size=256k tmpfs "$small" 2>/dev/null; then
  export KELINI_SMALL_VOLUME="Z:$(realpath "$small" | tr / '\\')"
else
  say "no small volume can be mounted here: the full-disk case is skipped"
fi

# Folders that refuse new files (immutable) and that take new files but let
# none be replaced (append-only), each holding a mount file, where this
# machine lets us mark them.
unmark
rm -rf "$locked" "$no_replace"
mkdir -p "$locked" "$no_replace"
printf '0\r\n' >"$locked/kel.ini"
printf '0\r\n' >"$no_replace/kel.ini"
wine_path() { echo "Z:$(realpath "$1" | tr / '\\')"; }
if chattr +i "$locked" 2>/dev/null && chattr +a "$no_replace" 2>/dev/null; then
  export KELINI_LOCKED_FOLDER KELINI_NO_REPLACE_FOLDER
  KELINI_LOCKED_FOLDER=$(wine_path "$locked") KELINI_NO_REPLACE_FOLDER=$(wine_path "$no_replace")
else
  say "folders cannot be marked here: the folder refusal cases are skipped"
fi

say "tests under Wine"
(cd "$build" && ctest --output-on-failure -j "$jobs")
status=$?

echo "windows: build $((built - start))s, Wine prefixes $((prepared - built))s," \
  "tests $((SECONDS - prepared))s, total $((SECONDS - start))s"
exit $status
