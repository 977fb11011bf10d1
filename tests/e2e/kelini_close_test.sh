#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The ends of a run that come from outside while the About window or an error
# box is up, or from a closed terminal: the real program on Xvfb with
# openbox, checked by its exit code and a game folder left as it was.
# kelini_close_test.sh KELINI SKIN_LAYOUT {about-close|error-box-close|hangup}
E2E_TIMEOUT=${E2E_TIMEOUT:-30}
source "$(dirname "$0")/lib.sh"
e2e_need_display

program=$1
e2e_load_layout "$2"
case_name=$3
out=$E2E_TMP/kelini.out
game=$E2E_TMP/game
mkdir "$game"

start_program() {
  (cd "$game" && exec "$program") >"$out" 2>"$out.err" &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
}

# The main window is the one titled "Kel Ini Manager" of the main client
# size; an error box has that title and another size.
windows_titled_program() { xdotool search --onlyvisible --name '^Kel Ini Manager$' 2>/dev/null; }
main_window() {
  local id
  for id in $(windows_titled_program); do
    read -r _ _ w h < <(e2e_window_rect "$id")
    [ "$w $h" = "${E2E_LAYOUT[main-client]}" ] && echo "$id"
  done
  return 0
}
main_window_up() { [ -n "$(main_window)" ]; }
error_box_up() { [ "$(windows_titled_program | wc -l)" -ge 2 ]; }
about_up() { xdotool search --onlyvisible --name '^Form2$' >/dev/null 2>&1; }

wait_main_window() {
  e2e_until "$E2E_TIMEOUT" "the main window" main_window_up
  main=$(main_window | head -n1)
}
open_about() {
  local x y sun_x sun_y
  read -r x y _ < <(e2e_window_rect "$main")
  read -r sun_x sun_y <<<"${E2E_LAYOUT[sun-icon]}"
  timeout "$E2E_TIMEOUT" xdotool mousemove --sync $((x + sun_x)) $((y + sun_y)) || e2e_fail "pointer"
  xdotool click 1  # the sun icon
  e2e_until "$E2E_TIMEOUT" "the About window" about_up
}

game_sums() { (cd "$game" && find . -type f -exec md5sum {} + | sort); }
snapshot_game() { game_sums >"$E2E_TMP/game.sum"; }
expect_game_unchanged() {
  [ "$(game_sums)" = "$(cat "$E2E_TMP/game.sum")" ] || e2e_fail "the game folder changed: $(game_sums)"
}
# Waits for the program's end (within SECONDS, 10 by default) with exit code 0.
expect_exit_code_0() {
  e2e_wait_exit "$E2E_PID" "${1:-10}"
  [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "exit code $E2E_EXIT_CODE; stderr: $(cat "$out.err")"
}

# True once the process PID runs the program and has taken charge of SIGHUP;
# before that the signal is the system's end.
hangup_taken() { e2e_signal_caught "$1" "$program" 1; }

e2e_start_display 1024x768
case $case_name in
  about-close)
    # The window manager's close of the main window while the About window
    # is up ends the program, without saving the ticked package.
    printf '1\r\na.kel\r\n' >"$game/kel.ini"
    touch "$game/b.kel"
    snapshot_game
    start_program
    wait_main_window
    open_about
    wmctrl -i -c "$main"
    expect_exit_code_0
    expect_game_unchanged
    ;;
  error-box-close)
    # The same while the error box of a missing mount file is up: no mount
    # file is written.
    touch "$game/a.kel"
    snapshot_game
    start_program
    wait_main_window
    e2e_until "$E2E_TIMEOUT" "the error box" error_box_up
    wmctrl -i -c "$main"
    expect_exit_code_0
    expect_game_unchanged
    ;;
  hangup)
    # SIGHUP at a random moment of start-up, of the idle main window, or of
    # the About window: each start ends at once with exit code 0 and leaves
    # the game folder as it was.
    printf '1\r\na.kel\r\n' >"$game/kel.ini"
    touch "$game/a.kel" "$game/b.kel"
    snapshot_game
    for round in $(seq 10); do
      start_program
      e2e_until "$E2E_TIMEOUT" "the program to take SIGHUP (start $round)" hangup_taken "$E2E_PID"
      delay_ms=$((RANDOM % 51))
      if ((round == 5)); then wait_main_window; fi
      if ((round == 10)); then wait_main_window && open_about; fi
      sleep "$(printf '0.%03d' "$delay_ms")"
      kill -HUP "$E2E_PID"
      expect_exit_code_0
      expect_game_unchanged
    done
    ;;
  *) e2e_fail "no case '$case_name'" ;;
esac
echo "PASS $case_name"
