#!/usr/bin/env bash
# Builds the program and starts it in a fresh copy of the bundled demo game
# folder. On a machine with no display it starts a virtual one, takes a
# screenshot of the running program into the build folder, says where it is,
# and ends the program without saving.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh run
cmake -G Ninja -S "$root" -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELINI_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target kelini

game="$root/build/demo-game"
rm -rf "$game"
cp -r "$root/demo" "$game"
cd "$game"
echo "Starting Kel Ini Manager in $game"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$root/build/kelini"
fi

# No display: a virtual one, a window manager, and a screenshot.
for n in $(seq 90 140); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
export DISPLAY=":$n"
Xvfb "$DISPLAY" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "The virtual display $DISPLAY did not start" >&2; exit 1; }
openbox >/dev/null 2>&1 &
sleep 0.5

"$root/build/kelini" &
program=$!
if ! timeout 10 xdotool search --sync --onlyvisible --name '^Kel Ini Manager$' >/dev/null; then
  echo "The program's window did not appear" >&2
  kill "$program" 2>/dev/null || true
  exit 1
fi
sleep 0.5
shot="$root/build/screenshot.png"
import -window root "$shot"
echo "No display here: took a screenshot of the running program: $shot"
# A terminate signal ends the program without saving.
kill -TERM "$program"
wait "$program" || true
