#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The toolkit in a real X session: a TForm with a picture, a label in the
# machine's font and a check list, centred, borderless, activated once;
# ticked by a real click and by real keys, closed by a click on a picture,
# ending with exit code 0. Pixels are checked on screenshots.
# toolkit_probe_test.sh PROBE
source "$(dirname "$0")/lib.sh"
e2e_need_display

probe=$1
out=$E2E_TMP/probe.out

# The form's client area on a 640 x 480 screen: centred.
left=200 top=150

e2e_start_display 640x480
e2e_spawn "$out" "$probe"
form=$(e2e_wait_window "Toolkit Probe")
e2e_wait_line "$out" '^activate$'
read -r x y w h < <(e2e_window_rect "$form")
[ "$x $y $w $h" = "$left $top 240 180" ] || e2e_fail "form at $x $y ${w}x$h"

e2e_expect_pixel $((left + 230)) $((top + 10)) 008080     # background picture
e2e_expect_pixel $((left + 120)) $((top + 110)) c0c0c0    # the list's empty part
e2e_expect_pixel $((left + 200)) $((top + 145)) ff8000    # the closing picture
# The heading: white ink, blended into the teal at its edges.
colors=$(e2e_region_colors $((left + 8)) $((top + 4)) 60 16)
grep -q ' ffffff$' <<<"$colors" || e2e_fail "no white heading text: $colors"
[ "$(wc -l <<<"$colors")" -gt 3 ] || e2e_fail "heading not anti-aliased: $colors"

# Each check box: rows 13 pixels high inside a 2-pixel frame.
box() { echo $((left + 10)) $((top + 30 + 13 * $1)) 13 13; }
digest_of_box() { e2e_screenshot && e2e_region_digest $(box "$1"); }
unchecked=$(digest_of_box 0)
[ "$(digest_of_box 1)" = "$unchecked" ] || e2e_fail "unchecked boxes differ"

xdotool mousemove --sync $((left + 16)) $((top + 36)) click 1
e2e_wait_line "$out" '^checks 1 0 0$'
e2e_until "$E2E_TIMEOUT" "the first box painted checked" \
  eval '[ "$(digest_of_box 0)" != "$unchecked" ]'

xdotool key Down space
e2e_wait_line "$out" '^checks 1 1 0$'
e2e_until "$E2E_TIMEOUT" "the second box painted as the first" \
  eval '[ "$(digest_of_box 1)" = "$(digest_of_box 0)" ]'

xdotool mousemove --sync $((left + 200)) $((top + 145)) click 1
e2e_wait_line "$out" '^button$'
e2e_wait_exit "$E2E_PID"
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "exit code $E2E_EXIT_CODE; stderr: $(cat "$out.err")"
[ "$(grep -c '^activate$' "$out")" = 1 ] || e2e_fail "activated more than once"
echo "PASS toolkit probe"
