#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A trial by hand, not a test of scripts/test.sh: the release package in a
# real Dolphin or Nemo of a Debian system. Dolphin and Nemo with what they
# pull in are some hundreds of MB for each system, too much for every test
# run, which runs their Exec lines as they expand them instead
# (desktop_entry_test.sh). Run as root:
#
#   file_manager_trial.sh DEB SUITE dolphin|nemo [SECONDS]
#
# makes (or reuses) a throwaway system SUITE-fm with the file manager in
# .cache/trials/ (debian_system.sh, KELINI_SYSTEMS), installs DEB there, and
# opens the file manager as a user on ~/games, which holds one game folder
# named ZRK3 Game "1" 'x' & é, on a private virtual display. It prints the
# display: take screenshots there (import -window root shot.png), right-click
# the folder and choose "Open with Kel Ini Manager" (or drive the pointer
# with xdotool). Within SECONDS (300) the program's window must come up, run
# by the system's /usr/bin/kelini with that folder as its current folder
# (/proc/PID/cwd); the trial says so, or fails.
E2E_TIMEOUT=${4:-300}
source "$(dirname "$0")/lib.sh"
deb=$(realpath "$1")
suite=$2
manager=$3
export KELINI_SYSTEMS=${KELINI_SYSTEMS:-$(cd "$(dirname "$0")/../.." && pwd)/.cache/trials}
source "$(dirname "$0")/../../scripts/debian_system.sh"
name=$suite-fm
root=$(system_root "$name")
system_make "$name" "$suite" dolphin nemo dbus-x11 procps || e2e_fail "cannot make $name"
system_mount "$name" || e2e_fail "cannot mount $name"
trap 'system_unmount "$name"; e2e_cleanup' EXIT
cp "$deb" "$root/tmp/kelini-trial.deb"
system_chroot "$root" apt-get install -y -q /tmp/kelini-trial.deb >/dev/null || e2e_fail "cannot install $deb"
# A bare system lacks the menu file that KDE's service cache of Debian 11
# wants before it lists any service menu.
mkdir -p "$root/etc/xdg/menus"
[ -e "$root/etc/xdg/menus/applications.menu" ] ||
  printf '%s\n' '<!DOCTYPE Menu PUBLIC "-//freedesktop//DTD Menu 1.0//EN" "http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd">' \
    '<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/></Menu>' \
    >"$root/etc/xdg/menus/applications.menu"
system_chroot "$root" sh -c 'id player >/dev/null 2>&1 || useradd -m player'
game="/home/player/games/ZRK3 Game \"1\" 'x' & é"
system_chroot "$root" su player -c 'rm -rf ~/games ~/.config ~/.cache ~/.local && mkdir -p "$1" &&
  printf "1\r\na.kel\r\n" >"$1/kel.ini" && touch "$1/a.kel" "$1/b.kel"' sh "$game"

e2e_start_display 1024x768
# The file manager as the user (Dolphin refuses root), on a session bus of
# its own; the X server's abstract socket reaches into the system.
system_chroot "$root" env DISPLAY="$DISPLAY" HOME=/home/player USER=player \
  XDG_RUNTIME_DIR=/tmp/runtime-player QT_QPA_PLATFORM=xcb su -p player -s /bin/sh -c \
  'mkdir -p -m 700 "$XDG_RUNTIME_DIR" && exec dbus-run-session -- "$0" /home/player/games' \
  "$manager" >"$E2E_TMP/manager.log" 2>&1 &
E2E_PIDS+=($!)
echo "$manager of Debian $suite on DISPLAY=$DISPLAY: right-click the game folder, choose Open with Kel Ini Manager"
main=$(e2e_wait_window "Kel Ini Manager")
pid=$(xdotool getwindowpid "$main")
[ "/proc/$pid/exe" -ef "$root/usr/bin/kelini" ] || e2e_fail "the window is not the system's kelini"
cwd=$(readlink "/proc/$pid/cwd")
[ "$cwd" = "$root$game" ] || e2e_fail "the program runs in '$cwd'"
e2e_screenshot
cp "$E2E_SHOT" "${TMPDIR:-/tmp}/kelini-$suite-$manager.png"
e2e_log "$manager of $suite started the program in '${cwd#"$root"}' (${TMPDIR:-/tmp}/kelini-$suite-$manager.png)"
# The file manager's processes run as the user inside the system: ended by
# their ids, found by their root.
for proc in /proc/[0-9]*; do
  [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill "${proc#/proc/}" 2>/dev/null
done
exit 0
