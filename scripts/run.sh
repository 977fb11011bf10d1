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
cmake --build build -j "$(nproc)" --target kelini skin_layout

game="$root/build/demo-game"
rm -rf "$game"
cp -r "$root/demo" "$game"
cd "$game"
echo "Starting Kel Ini Manager in $game"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$root/build/kelini"
fi

# No display: a virtual one with a window manager, through the end-to-end
# tests' harness, and a screenshot.
E2E_TIMEOUT=20
source "$root/tests/e2e/lib.sh"
e2e_start_display 1024x768
e2e_load_layout "$root/build/tools/skin_layout/skin_layout"
"$root/build/kelini" &
E2E_PID=$!
E2E_PIDS+=("$E2E_PID")
main=$(e2e_wait_window "Kel Ini Manager")
read -r x y w h < <(e2e_window_rect "$main")

# The mount list is on screen once its first row shows its white check box.
read -r box_x box_y <<<"${E2E_LAYOUT[check-box.0]}"
list_shown() { [ "$(e2e_pixel $((x + box_x)) $((y + box_y)))" = ffffff ]; }
e2e_until "$E2E_TIMEOUT" "the mount list" list_shown
shot="$root/build/screenshot.png"
convert "$E2E_SHOT" -crop "${w}x$h+$x+$y" +repage "$shot"
echo "No display here: took a screenshot of the running program: $shot"

# A terminate signal ends the program without saving.
kill -TERM "$E2E_PID"
e2e_wait_exit "$E2E_PID"
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "The program ended with exit code $E2E_EXIT_CODE"
