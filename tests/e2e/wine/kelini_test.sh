#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end tests of Kelini.exe under Wine on a private Xvfb with openbox,
# driven by xdotool and checked by the mount file's bytes, the exit code,
# screen pixels and the error box's own texts (message_box_probe.exe).
#
#   kelini_test.sh KELINI_EXE MESSAGE_BOX_PROBE_EXE SKIN_LAYOUT_EXE PREFIX_DIR CASE
#
# Cases: save, drag, missing, about, readonly, held, close, about-close,
# error-box-close, end-session, the shortcut's start-up show requests
# minimized and maximized, and unspellable-folder (save's steps in a folder
# whose name the ANSI code page cannot spell). "readonly" runs through
# as_user.sh, with that user's prefix in wine-user beside PREFIX_DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kelini=$1 probe=$2 skin_layout=$3 prefix=$4 case=$5

if [ "$case" = readonly ] && [ "$(id -u)" -eq 0 ]; then
  home=$(dirname "$prefix")/wine-user
  exec "$here/as_user.sh" "$home" bash "$0" "$kelini" "$probe" "$skin_layout" "$home/prefix" "$case"
fi

E2E_TIMEOUT=${E2E_TIMEOUT:-20}
source "$here/../lib.sh"
trap 'e2e_fail "line $LINENO: $BASH_COMMAND"' ERR

# Prepared before the display starts, so no wait below includes it. The
# layout is read then too, and the prefix's wineserver let end, so that the
# program is the first of a new session, the one on the display.
timeout 300 "$here/../../testutil/wine_run.sh" "$prefix"
e2e_load_layout timeout "$E2E_TIMEOUT" "$here/../../testutil/wine_run.sh" "$prefix" "$skin_layout"
WINEPREFIX=$prefix timeout "$E2E_TIMEOUT" wineserver -w || true
read -r kMainWidth kMainHeight <<<"${E2E_LAYOUT[main-client]}"
read -r kAboutWidth kAboutHeight <<<"${E2E_LAYOUT[about-client]}"
read -r ok_x ok_y <<<"${E2E_LAYOUT[ok-button]}"

# The game folder: a mount file naming a.kel and b.kel, and the package files
# b.kel and c.kel. For "unspellable-folder" its name has letters that Wine's
# ANSI code page (1252, which it takes from C.UTF-8) cannot spell, as a Polish
# or Cyrillic user folder on a Western Windows has; Wine reads the Linux name
# as UTF-8 in that locale.
game=$E2E_TMP/game
if [ "$case" = unspellable-folder ]; then
  game=$E2E_TMP/gra-łódź-игры
  export LC_ALL=C.UTF-8
fi
mkdir -p "$game"
printf '2\r\na.kel\r\nb.kel\r\n' >"$game/kel.ini"
touch "$game/b.kel" "$game/c.kel"

# The mount file's bytes, escaped so that a mismatch reads plainly.
bytes() { od -An -c "$1" | tr -s ' \n' ' '; }
expect_bytes() {
  local want
  want=$(printf "$2" | od -An -c | tr -s ' \n' ' ')
  [ "$(bytes "$1")" = "$want" ] || e2e_fail "$1 holds [$(bytes "$1")], expected [$want]"
}

# The main window or the About window, by its client size, on screen: "X Y"
# of its client area.
window_at() {
  wmctrl -lG | awk -v w="$1" -v h="$2" '$5 == w && $6 == h {print $3, $4; exit}'
}
has_window() { test -n "$(window_at "$1" "$2")"; }
no_window() { ! has_window "$@"; }
wait_window() {
  e2e_until "$E2E_TIMEOUT" "a $1 x $2 window" has_window "$1" "$2"
  window_at "$1" "$2"
}
# The error box is gone when only the application and main windows remain.
no_error_box() { test "$(wmctrl -l | grep -c 'Kel Ini Manager$')" -eq 2; }
error_box_up() { test "$(wmctrl -l | grep -c 'Kel Ini Manager$')" -ge 3; }
# True while the screen's rectangle X Y W H differs from DIGEST.
region_differs() { e2e_screenshot; test "$(e2e_region_digest "$1" "$2" "$3" "$4")" != "$5"; }
region_same() { ! region_differs "$@"; }

# Starts hold_file.exe on the mount file, in the session the program will
# join, and waits until it holds it. `release_holder` lets it go.
start_holder() {
  cd "$game"
  "$here/../../testutil/wine_run.sh" "$prefix" "$(dirname "$probe")/hold_file.exe" kel.ini \
    release >"$E2E_TMP/holder.out" 2>"$E2E_TMP/holder.out.err" &
  holder_pid=$!
  E2E_PIDS+=("$holder_pid")
  cd - >/dev/null
  e2e_until "$E2E_TIMEOUT" "the holder to hold kel.ini" grep -q held "$E2E_TMP/holder.out"
}
release_holder() {
  touch "$game/release"
  e2e_wait_exit "$holder_pid"
  [ "$E2E_EXIT_CODE" -eq 0 ] || e2e_fail "the holder ended with $E2E_EXIT_CODE"
}

# start_kelini [minimized|maximized|held]: as a shortcut so set would start
# it; held: while another program holds the mount file without sharing.
start_kelini() {
  e2e_start_display 800x600
  if [ "${1:-}" = held ]; then
    start_holder
    shift
  fi
  cd "$game"
  if [ $# -eq 0 ]; then
    e2e_spawn "$E2E_TMP/kelini.out" "$here/../../testutil/wine_run.sh" "$prefix" "$kelini"
  else
    e2e_spawn "$E2E_TMP/kelini.out" "$here/../../testutil/wine_run.sh" "$prefix" \
      "$(dirname "$probe")/launch_with_show.exe" "$1" "$kelini"
  fi
  cd - >/dev/null
}
# Closes the program from its taskbar entry: the application window's close.
close_from_taskbar() {
  local id
  id=$(wmctrl -lG | awk '$5 == 1 && $6 == 1 && /Kel Ini Manager$/ {print $1; exit}')
  [ -n "$id" ] || e2e_fail "no taskbar entry window"
  wmctrl -i -c "$id"
}
# Moves the pointer to client X Y of the window at WX WY, optionally clicking.
point() { xdotool mousemove $(($1 + $3)) $(($2 + $4)); }
click() { point "$@"; xdotool click 1; sleep 0.2; }

# Pixels of the main window: a check box's tick (row 0, 1, 2 of the list),
# and the OK button's highlight rectangle. A click on a row's check box
# toggles it.
tick_pixel() {
  local x y
  read -r x y <<<"${E2E_LAYOUT[tick.$1]}"
  e2e_pixel $((MX + x)) $((MY + y))
}
expect_tick() {
  local x y
  read -r x y <<<"${E2E_LAYOUT[tick.$1]}"
  e2e_expect_pixel $((MX + x)) $((MY + y)) 000000
}
click_check_box() { click ${E2E_LAYOUT[check-box.$1]} "$MX" "$MY"; }
ok_rect() {
  local x y w h
  read -r x y w h <<<"${E2E_LAYOUT[ok-highlight]}"
  echo $((MX + x)) $((MY + y)) "$w" "$h"
}

# Waits for the error box, checks its caption, text, button, icon and owner,
# and dismisses it with the Return key.
expect_error_box() {
  local seen
  seen=$(timeout "$E2E_TIMEOUT" "$here/../../testutil/wine_run.sh" "$prefix" "$probe" | tr -d '\r') ||
    e2e_fail "no error box came up"
  local want="caption=Kel Ini Manager
text=$1
buttons=OK
icon=stop
owner=KelIniApplication"
  [ "$seen" = "$want" ] || e2e_fail "the error box shows:
$seen
expected:
$want"
  xdotool key Return
}

# Exits with the program's exit code checked for 0.
expect_exit_0() {
  e2e_wait_exit "$E2E_PID"
  [ "$E2E_EXIT_CODE" -eq 0 ] || e2e_fail "exit code $E2E_EXIT_CODE"
}

# Ticks c.kel, unticks a.kel, lights the OK button and clicks it.
tick_and_save() {
  [ "$(tick_pixel 0)" = 000000 ] || e2e_fail "a.kel is not ticked at start"
  [ "$(tick_pixel 2)" != 000000 ] || e2e_fail "c.kel is ticked at start"
  click_check_box 2
  click_check_box 0
  expect_tick 2
  [ "$(tick_pixel 0)" != 000000 ] || e2e_fail "a.kel is still ticked"
  save
}
save() {
  point 250 150 "$MX" "$MY"  # the background, away from the button
  local unlit
  e2e_screenshot
  unlit=$(e2e_region_digest $(ok_rect))
  e2e_until "$E2E_TIMEOUT" "the OK button to light" moved_into_hot_spot "$unlit"
  click "$ok_x" "$ok_y" "$MX" "$MY"
}
# Moves the pointer within the hot-spot (one pixel each way in turn, so that
# every call is a move the window sees); true once the button shows lit.
moved_into_hot_spot() {
  nudge=$((1 - ${nudge:-0}))
  point $((ok_x + nudge)) "$ok_y" "$MX" "$MY"
  sleep 0.05
  region_differs $(ok_rect) "$1"
}

case $case in
  minimized | maximized | held) start_kelini "$case" ;;
  *) start_kelini ;;
esac
case $case in
  save | unspellable-folder)
    read -r MX MY < <(wait_window "$kMainWidth" "$kMainHeight")
    expect_tick 0
    # The skin: the background picture's own pixels where no control lies.
    skin=$here/../../../assets/main_background.bmp
    for at in "5 5" "380 100" "200 280" "250 150"; do
      read -r x y <<<"$at"
      want=$(convert "$skin" -crop "1x1+$x+$y" -depth 8 txt:- |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'A-F' 'a-f')
      [ "$(e2e_pixel $((MX + x)) $((MY + y)))" = "$want" ] || e2e_fail "the skin at $x $y is not $want"
    done
    tick_and_save
    expect_exit_0
    expect_bytes "$game/kel.ini" '2\r\nb.kel\r\nc.kel\r\n'
    ;;
  missing)
    rm "$game/kel.ini"
    read -r MX MY < <(wait_window "$kMainWidth" "$kMainHeight")
    expect_error_box "File not found."
    e2e_until "$E2E_TIMEOUT" "the error box to close" no_error_box
    sleep 1
    [ "$(tick_pixel 0)" != 000000 ] || e2e_fail "the list is not empty"
    [ ! -e "$game/kel.ini" ] || e2e_fail "reading created the mount file"
    close_from_taskbar
    expect_exit_0
    [ ! -e "$game/kel.ini" ] || e2e_fail "closing wrote the mount file"
    ;;
  about)
    read -r MX MY < <(wait_window "$kMainWidth" "$kMainHeight")
    expect_tick 0
    click_check_box 2  # tick c.kel
    expect_tick 2
    for round in 1 2; do
      click ${E2E_LAYOUT[sun-icon]} "$MX" "$MY"
      read -r AX AY < <(wait_window "$kAboutWidth" "$kAboutHeight")
      point 100 100 "$AX" "$AY"
      read -r hx hy hw hh <<<"${E2E_LAYOUT[about-highlight-shown]}"
      e2e_screenshot
      unlit=$(e2e_region_digest $((AX + hx)) $((AY + hy)) "$hw" "$hh")
      point ${E2E_LAYOUT[about-button]} "$AX" "$AY"
      e2e_until "$E2E_TIMEOUT" "the About button to light (round $round)" \
        region_differs $((AX + hx)) $((AY + hy)) "$hw" "$hh" "$unlit"
      click ${E2E_LAYOUT[about-button]} "$AX" "$AY"
      e2e_until "$E2E_TIMEOUT" "the About window to close" no_window "$kAboutWidth" "$kAboutHeight"
    done
    # The main window takes input again, with its ticks as they were.
    [ "$(tick_pixel 2)" = 000000 ] || e2e_fail "c.kel lost its tick"
    save
    expect_exit_0
    expect_bytes "$game/kel.ini" '3\r\na.kel\r\nb.kel\r\nc.kel\r\n'
    ;;
  drag)
    # Held from the background, the pointer lights the button only inside
    # the hot-spot, outside the window too; released there, it saves.
    read -r MX MY < <(wait_window "$kMainWidth" "$kMainHeight")
    expect_tick 0
    point 250 150 "$MX" "$MY"
    e2e_screenshot
    unlit=$(e2e_region_digest $(ok_rect))
    xdotool mousedown 1
    point "$ok_x" "$ok_y" "$MX" "$MY"
    e2e_until "$E2E_TIMEOUT" "the OK button to light" region_differs $(ok_rect) "$unlit"
    point "$ok_x" $((kMainHeight + 41)) "$MX" "$MY"  # below the window
    e2e_until "$E2E_TIMEOUT" "the OK button to go out" region_same $(ok_rect) "$unlit"
    point "$ok_x" "$ok_y" "$MX" "$MY"
    e2e_until "$E2E_TIMEOUT" "the OK button to light again" region_differs $(ok_rect) "$unlit"
    xdotool mouseup 1
    expect_exit_0
    expect_bytes "$game/kel.ini" '2\r\na.kel\r\nb.kel\r\n'
    ;;
  minimized)
    # Only the taskbar entry, minimised; the mount file is read when the user
    # first restores the program.
    e2e_until "$E2E_TIMEOUT" "the taskbar entry" has_window 1 1
    app=$(wmctrl -lG | awk '$5 == 1 && $6 == 1 && /Kel Ini Manager$/ {print $1; exit}')
    e2e_until "$E2E_TIMEOUT" "the entry to be minimised" sh -c "xprop -id $app WM_STATE | grep -q Iconic"
    sleep 1
    no_window "$kMainWidth" "$kMainHeight" || e2e_fail "the main window shows at a minimised start"
    printf '1\r\nz.kel\r\n' >"$game/kel.ini"
    wmctrl -i -a "$app"
    read -r MX MY < <(wait_window "$kMainWidth" "$kMainHeight")
    expect_tick 0
    save
    expect_exit_0
    expect_bytes "$game/kel.ini" '1\r\nz.kel\r\n'
    ;;
  maximized)
    # The whole screen: the layout at the top left, the window colour beyond.
    read -r MX MY < <(wait_window 800 600)
    [ "$MX $MY" = "0 0" ] || e2e_fail "the maximised window is at $MX $MY"
    expect_tick 0
    column=${E2E_LAYOUT[window-colour-column]}
    window_colour=$(e2e_pixel "$column" 100)
    for at in "$column 280" "600 100" "700 500" "100 590"; do
      [ "$(e2e_pixel $at)" = "$window_colour" ] || e2e_fail "the pixel at $at is not the window colour"
    done
    tick_and_save
    expect_exit_0
    expect_bytes "$game/kel.ini" '2\r\nb.kel\r\nc.kel\r\n'
    ;;
  readonly)
    chmod 444 "$game/kel.ini"
    read -r MX MY < <(wait_window "$kMainWidth" "$kMainHeight")
    expect_tick 0
    save
    expect_error_box "File access denied."
    expect_bytes "$game/kel.ini" '2\r\na.kel\r\nb.kel\r\n'
    kill -0 "$E2E_PID" || e2e_fail "the program ended after a failed save"
    chmod 644 "$game/kel.ini"
    e2e_until "$E2E_TIMEOUT" "the error box to close" no_error_box
    sleep 0.5
    save
    expect_exit_0
    expect_bytes "$game/kel.ini" '2\r\na.kel\r\nb.kel\r\n'
    ;;
  held)
    # Held by another program at start: the box, and the list stays empty.
    # The holder lets go; OK still writes nothing and shows the box again,
    # since the mount file's entries were never shown.
    read -r MX MY < <(wait_window "$kMainWidth" "$kMainHeight")
    expect_error_box "I/O error 32."
    e2e_until "$E2E_TIMEOUT" "the error box to close" no_error_box
    release_holder
    sleep 0.5
    save
    expect_error_box "I/O error 32."
    e2e_until "$E2E_TIMEOUT" "the error box to close" no_error_box
    kill -0 "$E2E_PID" || e2e_fail "the program ended after a refused save"
    expect_bytes "$game/kel.ini" '2\r\na.kel\r\nb.kel\r\n'
    close_from_taskbar
    expect_exit_0
    expect_bytes "$game/kel.ini" '2\r\na.kel\r\nb.kel\r\n'
    ;;
  close)
    read -r MX MY < <(wait_window "$kMainWidth" "$kMainHeight")
    # The taskbar entry: the title and MAINICON, 32 x 32, see-through around
    # the wheel. The windows themselves have none.
    app=$(wmctrl -lG | awk '$5 == 1 && $6 == 1 && /Kel Ini Manager$/ {print $1; exit}')
    main=$(wmctrl -lG | awk -v w="$kMainWidth" -v h="$kMainHeight" '$5 == w && $6 == h {print $1; exit}')
    xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
      e2e_fail "the main window has a taskbar entry of its own"
    mapfile -t icon < <(xprop -id "$app" -notype 32c _NET_WM_ICON | cut -d= -f2 | tr -d ' ' | tr , '\n')
    opaque=0
    for pixel in "${icon[@]:2:1024}"; do ((pixel >> 24 == 255)) && opaque=$((opaque + 1)); done
    [ "${icon[*]:0:3}" = "32 32 0" ] && ((opaque > 300 && opaque < 1000)) ||
      e2e_fail "taskbar icon ${icon[*]:0:3}..., $opaque opaque pixels"
    click_check_box 2
    close_from_taskbar
    expect_exit_0
    expect_bytes "$game/kel.ini" '2\r\na.kel\r\nb.kel\r\n'
    ;;
  about-close)
    # The taskbar entry's close while the About window is up ends the
    # program, without saving the new tick.
    read -r MX MY < <(wait_window "$kMainWidth" "$kMainHeight")
    click_check_box 2
    click ${E2E_LAYOUT[sun-icon]} "$MX" "$MY"
    wait_window "$kAboutWidth" "$kAboutHeight" >/dev/null
    close_from_taskbar
    expect_exit_0
    expect_bytes "$game/kel.ini" '2\r\na.kel\r\nb.kel\r\n'
    ;;
  error-box-close)
    # The same while the system error box is up: no mount file is written.
    rm "$game/kel.ini"
    e2e_until "$E2E_TIMEOUT" "the error box" error_box_up
    close_from_taskbar
    expect_exit_0
    [ ! -e "$game/kel.ini" ] || e2e_fail "closing wrote the mount file"
    ;;
  end-session)
    read -r MX MY < <(wait_window "$kMainWidth" "$kMainHeight")
    click_check_box 2
    timeout "$E2E_TIMEOUT" "$here/../../testutil/wine_run.sh" "$prefix" wineboot --end-session
    expect_exit_0
    expect_bytes "$game/kel.ini" '2\r\na.kel\r\nb.kel\r\n'
    ;;
  *)
    e2e_fail "no case $case"
    ;;
esac
e2e_log "$case: passed"
