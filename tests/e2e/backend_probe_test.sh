#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The SDL backend in a real X session: a borderless window on screen with
# its pixels, a real click and real keys, a second owned window that takes
# the focus, and the three ways a session ends with exit code 0.
# backend_probe_test.sh PROBE {input|close|terminate|display-lost}
source "$(dirname "$0")/lib.sh"
e2e_need_display

probe=$1
case_name=$2
out=$E2E_TMP/probe.out

e2e_start_display 640x480
e2e_spawn "$out" "$probe"
main=$(e2e_wait_window "Kel Probe")
e2e_wait_line "$out" '^focus-in main'

e2e_probe_expect_main_window "$main"
e2e_probe_expect_icon "$main"

case $case_name in
  input)
    e2e_probe_clicks "$out"
    xdotool mousemove --sync 200 150 click 3
    e2e_wait_line "$out" '^down main x=100 y=50 button=1 clicks=1'
    # Held and dragged out of the window: moves and the release stay with it.
    xdotool mousemove --sync 120 120 mousedown 1 mousemove --sync 40 30 mouseup 1
    e2e_wait_line "$out" '^move main x=-60 y=-70 .*shift=8$'
    e2e_wait_line "$out" '^up main x=-60 y=-70 button=0'
    e2e_probe_wheel_and_keys "$out"
    # Return (here the keypad's Enter) opens the owned window, which takes
    # the focus and has no taskbar entry; Escape there hands the focus back.
    xdotool key KP_Enter
    owned=$(e2e_wait_window "Kel Probe Owned")
    e2e_wait_line "$out" '^focus-in owned'
    e2e_expect_pixel 310 310 ffff00
    xprop -id "$owned" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
      e2e_fail "the owned window has a taskbar entry"
    xprop -id "$owned" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$main")" ||
      e2e_fail "the owned window does not stay with the main one"
    xdotool key Escape
    e2e_until "$E2E_TIMEOUT" "focus back in the main window" \
      sh -c "tail -n1 '$out' | grep -q '^focus-in main'"
    xdotool windowminimize "$main"
    e2e_wait_line "$out" '^minimized main'
    wmctrl -i -a "$main"
    e2e_wait_line "$out" '^restored main'
    wmctrl -c "Kel Probe"
    e2e_wait_line "$out" '^close main'
    ;;
  close)
    wmctrl -c "Kel Probe"
    e2e_wait_line "$out" '^close main'
    ;;
  terminate)
    kill -TERM "$E2E_PID"
    e2e_wait_line "$out" '^end-session'
    ;;
  display-lost)
    kill -KILL "$E2E_XVFB_PID"
    ;;
  *) e2e_fail "no case '$case_name'" ;;
esac

e2e_wait_exit "$E2E_PID"
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "exit code $E2E_EXIT_CODE; stderr: $(cat "$out.err")"
echo "PASS $case_name"
