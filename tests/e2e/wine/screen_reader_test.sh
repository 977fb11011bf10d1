#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Kelini.exe as a Windows screen reader reads it, under Wine on a private
# Xvfb with openbox: msaa_client.exe takes the main window's IAccessible
# (AccessibleObjectFromWindow), reads the labels, the entries' names and
# ticks, toggles the first entry and presses OK by their default actions;
# the mount file's bytes show the toggle was saved.
#   screen_reader_test.sh KELINI_EXE MSAA_CLIENT_EXE PREFIX_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kelini=$1 client=$2 prefix=$3
E2E_TIMEOUT=${E2E_TIMEOUT:-20}
source "$here/../lib.sh"

timeout 300 "$here/../../testutil/wine_run.sh" "$prefix"
WINEPREFIX=$prefix timeout "$E2E_TIMEOUT" wineserver -w || true

game=$E2E_TMP/game
mkdir -p "$game"
printf '2\r\na.kel\r\nb.kel\r\n' >"$game/kel.ini"
touch "$game/b.kel" "$game/c.kel"

e2e_start_display 800x600
cd "$game"
e2e_spawn "$E2E_TMP/kelini.out" "$here/../../testutil/wine_run.sh" "$prefix" "$kelini"
cd - >/dev/null
timeout 60 "$here/../../testutil/wine_run.sh" "$prefix" "$client" a.kel=1 b.kel=1 c.kel=0 \
  >"$E2E_TMP/client.out" 2>&1 || e2e_fail "the client: $(tr -d '\r' <"$E2E_TMP/client.out")"
tr -d '\r' <"$E2E_TMP/client.out" >&2
e2e_wait_exit "$E2E_PID"
[ "$E2E_EXIT_CODE" -eq 0 ] || e2e_fail "exit code $E2E_EXIT_CODE"
# a.kel unticked by its action; b.kel stays.
want=$(printf '1\r\nb.kel\r\n' | od -An -c | tr -s ' \n' ' ')
got=$(od -An -c "$game/kel.ini" | tr -s ' \n' ' ')
[ "$got" = "$want" ] || e2e_fail "kel.ini holds [$got], expected [$want]"
e2e_log "ok"
