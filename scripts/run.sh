#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the program and starts it in a fresh copy of the bundled demo game
# folder. On a machine with no display it starts a virtual one, takes a
# screenshot of the running program into the build folder, says where it is,
# and ends the program without saving.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh run
# A first configure leaves the tests out (a machine set up to run needs no
# test libraries); an existing build folder keeps its own choice.
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
[ -f build/CMakeCache.txt ] || options+=(-DKELINI_TESTS=OFF)
cmake -G Ninja -S "$root" -B build "${options[@]}" >/dev/null
cmake --build build -j "$(nproc)" --target kelini

game="$root/build/demo-game"
rm -rf "$game"
cp -r "$root/demo" "$game"
cd "$game"
echo "Starting Kel Ini Manager in $game"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$root/build/kelini"
fi

# No display: a virtual one with a window manager, and a screenshot.
pids=()
tmp=$(mktemp -d)
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "$*" >&2
  exit 1
}
# Runs `command...` every 50 ms until it succeeds, for at most 20 seconds.
until_true() {
  local what=$1 deadline=$((SECONDS + 20))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || fail "Timed out waiting for $what"
    sleep 0.05
  done
}

# Xvfb picks a free display number itself and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
until_true "the virtual display" grep -q '[0-9]' "$tmp/display"
export DISPLAY=":$(tr -dc '0-9' <"$tmp/display")"
display_up() { xdpyinfo >/dev/null 2>&1; }
until_true "the virtual display $DISPLAY" display_up
openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
pids+=($!)
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
until_true "the window manager" wm_up

"$root/build/kelini" &
program=$!
pids+=("$program")
main_window() { xdotool search --onlyvisible --name '^Kel Ini Manager$' 2>/dev/null | head -n1; }
window_up() { [ -n "$(main_window)" ]; }
until_true "the program's window" window_up
read -r x y w h < <(xwininfo -id "$(main_window)" | awk '/Absolute upper-left X/ {x=$NF}
  /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')

# The mount list is on screen once its first row shows its white check box.
shot="$root/build/screenshot.png"
list_shown() {
  import -window root -crop "${w}x$h+$x+$y" +repage "$shot" &&
    [ "$(convert "$shot" -format '%[hex:p{21,52}]' info:-)" = FFFFFF ]
}
until_true "the mount list" list_shown
echo "No display here: took a screenshot of the running program: $shot"

# A terminate signal ends the program without saving.
ended() { [ -z "$(ps -o stat= -p "$program" | grep -v '^Z')" ]; }
kill -TERM "$program"
until_true "the program to end on SIGTERM" ended
code=0
wait "$program" || code=$?
[ "$code" = 0 ] || fail "The program ended with exit code $code"
