#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Win32 backend under Wine in a real X session, through the backend probe
# of tests/e2e: the hidden application window as the one taskbar entry with
# the title and the icon, borderless windows where they were asked to be with
# their pixels, real clicks, double-clicks, the wheel (a precision touchpad's
# small deltas too) and keys, an owned window
# that takes the focus, minimising and restoring from the taskbar entry, its
# close, and the session's end; exit code 0.
#   backend_probe_test.sh PROBE_EXE PREFIX_DIR {input|end-session} POST_WHEEL_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
probe=$1 prefix=$2 case_name=$3 post_wheel=$4
E2E_TIMEOUT=${E2E_TIMEOUT:-20}
source "$here/../lib.sh"
trap 'e2e_fail "line $LINENO: $BASH_COMMAND"' ERR
timeout 300 "$here/../../testutil/wine_run.sh" "$prefix"
out=$E2E_TMP/probe.out

e2e_start_display 640x480
e2e_spawn "$out" "$here/../../testutil/wine_run.sh" "$prefix" "$probe"
e2e_wait_line "$out" '^focus-in main'

# Two X windows titled "Kel Probe": the 1 x 1 application window, which is the
# taskbar entry, and the main window itself, which is not.
sized() { wmctrl -lG | awk -v w="$1" -v h="$2" '$5 == w && $6 == h && / Kel Probe$/ {print $1; exit}'; }
# True when the probe's last focus event is the main window's focus-in (a
# pointer move may follow it when the window comes back under the pointer).
focus_in_main() { grep -E '^focus-(in|out) ' "$out" | tail -n1 | grep -q '^focus-in main'; }
app=$(sized 1 1)
main=$(sized 160 120)
[ -n "$app" ] && [ -n "$main" ] || e2e_fail "windows: $(wmctrl -lG)"
xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
  e2e_fail "the main window has a taskbar entry of its own"
if xprop -id "$app" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; then
  e2e_fail "the application window has no taskbar entry"
fi
e2e_probe_expect_icon "$app"

e2e_probe_expect_main_window "$main"

case $case_name in
  input)
    e2e_probe_clicks "$out"
    xdotool mousemove --sync 200 160 click 3
    e2e_wait_line "$out" '^down main x=100 y=60 button=1 clicks=1'
    xdotool mousemove --sync 200 170 click 2
    e2e_wait_line "$out" '^down main x=100 y=70 button=2 clicks=1'
    e2e_probe_wheel_and_keys "$out"
    # A precision touchpad's small deltas: four of 30 away from the user
    # make one notch, three of -40 one notch towards; one wheel event each.
    "$here/../../testutil/wine_run.sh" "$prefix" "$post_wheel" "Kel Probe" 170 160 30 30 30 30
    e2e_wait_line "$out" '^wheel main x=70 y=60 .*wheel=1 '
    "$here/../../testutil/wine_run.sh" "$prefix" "$post_wheel" "Kel Probe" 171 161 -40 -40 -40
    e2e_wait_line "$out" '^wheel main x=71 y=61 .*wheel=-1 '
    [ "$(grep -c '^wheel main x=7[01] y=6[01] ' "$out")" = 2 ] ||
      e2e_fail "touchpad wheel events: $(grep '^wheel main x=7[01]' "$out")"
    # Return (here the keypad's Enter) opens the owned window, which takes
    # the focus and has no taskbar entry; Escape there hands the focus back.
    xdotool key KP_Enter
    e2e_wait_line "$out" '^focus-in owned'
    e2e_expect_pixel 310 310 ffff00
    owned=$(wmctrl -lG | awk '$5 == 80 && $6 == 60 {print $1; exit}')
    xprop -id "$owned" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
      e2e_fail "the owned window has a taskbar entry"
    xdotool key Escape
    e2e_until "$E2E_TIMEOUT" "focus back in the main window" focus_in_main
    # The taskbar entry minimises and restores the program.
    xdotool windowminimize "$app"
    e2e_wait_line "$out" '^minimized main'
    e2e_until "$E2E_TIMEOUT" "the main window to hide" sh -c "! wmctrl -l | grep -q '^$main '"
    wmctrl -i -a "$app"
    e2e_wait_line "$out" '^restored main'
    e2e_until "$E2E_TIMEOUT" "focus back in the main window" focus_in_main
    e2e_expect_pixel 110 110 ff0000
    wmctrl -i -c "$app"
    e2e_wait_line "$out" '^close main'
    ;;
  end-session)
    timeout "$E2E_TIMEOUT" "$here/../../testutil/wine_run.sh" "$prefix" wineboot --end-session
    e2e_wait_line "$out" '^end-session'
    ;;
  *) e2e_fail "no case '$case_name'" ;;
esac

e2e_wait_exit "$E2E_PID"
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "exit code $E2E_EXIT_CODE; stderr: $(cat "$out.err")"
e2e_log "backend $case_name: passed"
