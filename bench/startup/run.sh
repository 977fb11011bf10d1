#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the start-up benchmark on a private Xvfb (1024 x 768) with openbox.
# run.sh STARTUP_BENCH [benchmark flags...]
# With KELINI_BENCH_SCALE=N the desktop's scale is N (Xft.dpi N x 96).
source "$(dirname "$0")/../../tests/e2e/lib.sh"
# The program gives X's input method an empty compose table; the bare window
# gets the same, so that the yardstick does not parse one either.
export XCOMPOSEFILE=/dev/null
e2e_start_display 1024x768
[ -n "${KELINI_BENCH_SCALE:-}" ] && xrdb -merge <<<"Xft.dpi: $((KELINI_BENCH_SCALE * 96))"
"$@"
