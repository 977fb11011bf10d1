#!/usr/bin/env bash
# End-to-end tests of Kelini.exe under Wine on a private Xvfb with openbox,
# driven by xdotool and checked by the mount file's bytes, the exit code,
# screen pixels and the error box's own texts (message_box_probe.exe).
#
#   kelini_e2e_test.sh KELINI_EXE MESSAGE_BOX_PROBE_EXE PREFIX_DIR CASE
#
# Cases: save, missing, about, readonly, close, end-session. "readonly" runs
# through as_user.sh, with that user's prefix in wine-user beside PREFIX_DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kelini=$1 probe=$2 prefix=$3 case=$4

if [ "$case" = readonly ] && [ "$(id -u)" -eq 0 ]; then
  home=$(dirname "$prefix")/wine-user
  exec "$here/as_user.sh" "$home" bash "$0" "$kelini" "$probe" "$home/prefix" "$case"
fi

E2E_TIMEOUT=${E2E_TIMEOUT:-20}
source "$here/../e2e/lib.sh"
trap 'e2e_fail "line $LINENO: $BASH_COMMAND"' ERR

# Prepared before the display starts, so no wait below includes it.
timeout 300 "$here/run.sh" "$prefix"

# The game folder: a mount file naming a.kel and b.kel, and the package files
# b.kel and c.kel.
game=$E2E_TMP/game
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

# The main window (394 x 289) or the About window (377 x 234) on screen:
# "X Y" of its client area.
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
# True while the screen's rectangle X Y W H differs from DIGEST.
region_differs() { e2e_screenshot; test "$(e2e_region_digest "$1" "$2" "$3" "$4")" != "$5"; }

start_kelini() {
  e2e_start_display 800x600
  cd "$game"
  e2e_spawn "$E2E_TMP/kelini.out" "$here/run.sh" "$prefix" "$kelini"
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
# and the OK button's highlight rectangle.
tick_x=25
tick_y() { echo $((57 + 13 * $1)); }
tick_pixel() { e2e_pixel $((MX + tick_x)) $((MY + $(tick_y "$1"))); }
ok_rect() { echo $((MX + 296)) $((MY + 205)) 73 73; }

# Waits for the error box, checks its caption, text, button, icon and owner,
# and dismisses it with the Return key.
expect_error_box() {
  local seen
  seen=$(timeout "$E2E_TIMEOUT" "$here/run.sh" "$prefix" "$probe" | tr -d '\r') ||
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
  click 18 $(($(tick_y 2) - 1)) "$MX" "$MY"
  click 18 $(($(tick_y 0) - 1)) "$MX" "$MY"
  e2e_expect_pixel $((MX + tick_x)) $((MY + $(tick_y 2))) 000000
  [ "$(tick_pixel 0)" != 000000 ] || e2e_fail "a.kel is still ticked"
  save
}
save() {
  point 250 150 "$MX" "$MY"  # the background, away from the button
  local unlit
  e2e_screenshot
  unlit=$(e2e_region_digest $(ok_rect))
  point 327 237 "$MX" "$MY"
  e2e_until "$E2E_TIMEOUT" "the OK button to light" region_differs $(ok_rect) "$unlit"
  click 327 237 "$MX" "$MY"
}

start_kelini
case $case in
  save)
    read -r MX MY < <(wait_window 394 289)
    e2e_expect_pixel $((MX + tick_x)) $((MY + $(tick_y 0))) 000000
    tick_and_save
    expect_exit_0
    expect_bytes "$game/kel.ini" '2\r\nb.kel\r\nc.kel\r\n'
    ;;
  missing)
    rm "$game/kel.ini"
    read -r MX MY < <(wait_window 394 289)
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
    read -r MX MY < <(wait_window 394 289)
    e2e_expect_pixel $((MX + tick_x)) $((MY + $(tick_y 0))) 000000
    click 18 $(($(tick_y 2) - 1)) "$MX" "$MY"  # tick c.kel
    e2e_expect_pixel $((MX + tick_x)) $((MY + $(tick_y 2))) 000000
    for round in 1 2; do
      click 368 24 "$MX" "$MY"  # the sun icon
      read -r AX AY < <(wait_window 377 234)
      point 100 100 "$AX" "$AY"
      e2e_screenshot
      unlit=$(e2e_region_digest $((AX + 319)) $((AY + 184)) 44 35)
      point 340 200 "$AX" "$AY"
      e2e_until "$E2E_TIMEOUT" "the About button to light (round $round)" \
        region_differs $((AX + 319)) $((AY + 184)) 44 35 "$unlit"
      click 340 200 "$AX" "$AY"
      e2e_until "$E2E_TIMEOUT" "the About window to close" no_window 377 234
    done
    # The main window takes input again, with its ticks as they were.
    [ "$(tick_pixel 2)" = 000000 ] || e2e_fail "c.kel lost its tick"
    save
    expect_exit_0
    expect_bytes "$game/kel.ini" '3\r\na.kel\r\nb.kel\r\nc.kel\r\n'
    ;;
  readonly)
    chmod 444 "$game/kel.ini"
    read -r MX MY < <(wait_window 394 289)
    e2e_expect_pixel $((MX + tick_x)) $((MY + $(tick_y 0))) 000000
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
  close)
    read -r MX MY < <(wait_window 394 289)
    click 18 $(($(tick_y 2) - 1)) "$MX" "$MY"
    close_from_taskbar
    expect_exit_0
    expect_bytes "$game/kel.ini" '2\r\na.kel\r\nb.kel\r\n'
    ;;
  end-session)
    read -r MX MY < <(wait_window 394 289)
    click 18 $(($(tick_y 2) - 1)) "$MX" "$MY"
    timeout "$E2E_TIMEOUT" "$here/run.sh" "$prefix" wineboot --end-session
    expect_exit_0
    expect_bytes "$game/kel.ini" '2\r\na.kel\r\nb.kel\r\n'
    ;;
  *)
    e2e_fail "no case $case"
    ;;
esac
e2e_log "$case: passed"
