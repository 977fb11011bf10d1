#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release package on each Debian system given (test.sh: 11, 12 and 13,
# the oldest to the newest the release supports): in a fresh copy of each
# kept system (scripts/debian_system.sh), `apt-get install` of the .deb
# brings what it depends on from Debian's registry; the installed program
# then runs there, against that system's own C library, SDL, FreeType and
# fonts, through the end-to-end cases of kelini_test.sh on this machine's
# test display (the X server's abstract socket reaches into the system);
# last, `apt-get remove --purge` leaves no file of it. Ends with "systems: N tests passed, N tests failed out of N".
#
#   systems_test.sh DEB BUILD_DIR SYSTEM...
# BUILD_DIR: a build of this checkout, for its skin_pixels and skin_layout.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(realpath "$1")
build=$(realpath "$2")
shift 2
source "$here/../../scripts/debian_system.sh"
# The cases: the list and its ticks, OK's bytes, the About window, the error
# box of a missing mount file, a close by the window manager, the skins, and
# no display (SDL must not fall back to a driver that shows nothing).
cases=(save about missing-mount-file wm-close skin no-display)
work=$build/systems
mkdir -p "$work"

# Runs everything for SYSTEM in its copy COPY, mounted, printing "PASS name"
# or "FAIL name" a test.
test_in_copy() {
  local system=$1 copy=$2 root log=$work/$1.log
  root=$(system_root "$copy")
  if system_chroot "$root" apt-get update -q >"$log" 2>&1 &&
    system_chroot "$root" apt-get install -y -q "$deb" >>"$log" 2>&1 &&
    [ -x "$root/usr/bin/kelini" ]; then
    echo "PASS $system: apt-get install ./$(basename "$deb"), with $(system_chroot "$root" \
      dpkg-query -W -f='${Package} ${Version}, ' libc6 libsdl2-2.0-0 libfreetype6 libfontconfig1 \
      fonts-liberation2 | sed 's/, $//')"
  else
    echo "FAIL $system: apt-get install ./$(basename "$deb") (see $log)"
    tail -n 15 "$log"
    return
  fi
  # The program as the scripts start it: in the game folder, which lies
  # under this checkout and so at the same path inside.
  local program=$work/$system-kelini tmp=$work/$system-tmp
  printf '#!/bin/sh\nexec chroot %q /bin/sh -c %q sh "$PWD"\n' "$root" \
    'cd "$1" && exec /usr/bin/kelini' >"$program"
  chmod +x "$program"
  rm -rf "$tmp" && mkdir -p "$tmp"
  local name
  for name in "${cases[@]}"; do
    if TMPDIR=$tmp bash "$here/kelini_test.sh" "$program" "$build/tests/e2e/skin_pixels" \
      "$build/tools/skin_layout/skin_layout" "$name" >"$work/$system-$name.log" 2>&1; then
      echo "PASS $system: e2e $name"
    else
      echo "FAIL $system: e2e $name"
      tail -n 15 "$work/$system-$name.log"
    fi
  done
  if system_chroot "$root" apt-get remove --purge -y -q kelini >>"$log" 2>&1 &&
    ! system_chroot "$root" dpkg-query -L kelini >/dev/null 2>&1 &&
    [ ! -e "$root/usr/bin/kelini" ] &&
    [ ! -e "$root/usr/share/applications/kelini.desktop" ]; then
    echo "PASS $system: apt-get remove --purge kelini"
  else
    echo "FAIL $system: apt-get remove --purge kelini"
  fi
  # What apt fetched stays with the kept system, for the next run.
  local kept
  kept=$(system_root "$system")
  cp -a -n "$root"/var/cache/apt/archives/*.deb "$kept/var/cache/apt/archives/" 2>/dev/null
  cp -a "$root"/var/lib/apt/lists/. "$kept/var/lib/apt/lists/" 2>/dev/null
}

# Tests SYSTEM in a fresh copy, which is unmounted and removed after, also
# when a step fails or the run is stopped.
test_system() {
  local system=$1 copy=$1-test
  trap "system_unmount $copy; system_remove $copy" EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  if ! system_copy "$system" "$copy"; then
    echo "FAIL $system: copy"
  elif ! system_mount "$copy"; then
    echo "FAIL $system: mount"
  else
    test_in_copy "$system" "$copy"
  fi
}

# One system after the other: the end-to-end waits are timed, and a small
# machine installing in one system while testing in another is slow enough
# to miss them.
passed=0 failed=0
for system in "$@"; do
  (test_system "$system") >"$work/$system.result" 2>&1
  cat "$work/$system.result"
  passed=$((passed + $(grep -c '^PASS' "$work/$system.result")))
  failed=$((failed + $(grep -c '^FAIL' "$work/$system.result")))
done
echo "systems: $passed tests passed, $failed tests failed out of $((passed + failed))"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
