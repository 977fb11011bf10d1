#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Kelini.exe under Wine closed from its taskbar entry while the About window
# or the system error box is up: the program ends with exit code 0 and the
# game folder stays as it was.
#
#   kelini_close_test.sh KELINI_EXE PREFIX_DIR {about-close|error-box-close}
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kelini=$1 prefix=$2 case=$3

E2E_TIMEOUT=${E2E_TIMEOUT:-20}
source "$here/../lib.sh"
trap 'e2e_fail "line $LINENO: $BASH_COMMAND"' ERR

# Prepared before the display starts, so no wait below includes it.
timeout 300 "$here/../../testutil/wine_run.sh" "$prefix"

game=$E2E_TMP/game
mkdir -p "$game"
touch "$game/b.kel"
[ "$case" = about-close ] && printf '1\r\na.kel\r\n' >"$game/kel.ini"
game_sums() { (cd "$game" && find . -type f -exec md5sum {} + | sort); }
before=$(game_sums)

# "X Y" of the client area of the window of size W x H, or nothing.
window_at() {
  wmctrl -lG | awk -v w="$1" -v h="$2" '$5 == w && $6 == h {print $3, $4; exit}'
}
has_window() { test -n "$(window_at "$1" "$2")"; }
# The taskbar entry, the main window and the error box all carry the title.
error_box_up() { test "$(wmctrl -l | grep -c 'Kel Ini Manager$')" -ge 3; }

e2e_start_display 800x600
cd "$game"
e2e_spawn "$E2E_TMP/kelini.out" "$here/../../testutil/wine_run.sh" "$prefix" "$kelini"
cd - >/dev/null
e2e_until "$E2E_TIMEOUT" "the main window" has_window 394 289
read -r MX MY < <(window_at 394 289)

case $case in
  about-close)
    xdotool mousemove $((MX + 368)) $((MY + 24)) click 1  # the sun icon
    e2e_until "$E2E_TIMEOUT" "the About window" has_window 377 234
    ;;
  error-box-close)
    e2e_until "$E2E_TIMEOUT" "the error box" error_box_up
    ;;
  *) e2e_fail "no case $case" ;;
esac
# The close of the taskbar entry: the application window's.
app=$(wmctrl -lG | awk '$5 == 1 && $6 == 1 && /Kel Ini Manager$/ {print $1; exit}')
[ -n "$app" ] || e2e_fail "no taskbar entry window"
wmctrl -i -c "$app"
e2e_wait_exit "$E2E_PID"
[ "$E2E_EXIT_CODE" -eq 0 ] || e2e_fail "exit code $E2E_EXIT_CODE"
[ "$(game_sums)" = "$before" ] || e2e_fail "the game folder changed: $(game_sums)"
e2e_log "$case: passed"
