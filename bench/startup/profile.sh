#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One start of the program under callgrind, on a private Xvfb (1024 x 768)
# with openbox, in a game folder like the start-up benchmark's (PACKAGES
# package files, every other one in upper case, the mount file naming half of
# them): instruction counts, which repeat from run to run where times do not.
# The program gets SIGTERM after SECONDS (its first frame is up long before).
#   profile.sh PROGRAM OUT [PACKAGES=1000] [SECONDS=10]
# PROGRAM is the program (build/kelini) or the benchmark's bare window.
# OUT gets one file per thread and part: OUT.1-01 counts the program's own
# thread from its start to the end of its first present to the window
# (SDL_UpdateWindowSurface*: the first frame, which the bare window of the
# start-up benchmark makes too), OUT.2-01 ... the later presents, OUT-01 the
# rest of the run, OUT-02 a second thread's where there is one; read them
# with callgrind_annotate --inclusive=yes OUT.1-01.
source "$(dirname "$0")/../../tests/e2e/lib.sh"
program=$(realpath "$1")
out=$(realpath -m "$2")
packages=${3:-1000}
seconds=${4:-10}
command -v valgrind >/dev/null || e2e_fail "needs valgrind"
# The program's empty compose table, for a bare window profiled beside it.
export XCOMPOSEFILE=/dev/null

game=$E2E_TMP/game
mkdir "$game"
names=()
for ((i = 0; i < packages; i++)); do
  if ((i % 2)); then printf -v name 'PKG_%06d.KEL' "$i"; else printf -v name 'pkg_%06d.kel' "$i"; fi
  names+=("$name")
  printf K >"$game/$name"
done
{
  printf '%d\r\n' $((packages / 2))
  for ((i = packages - 1; i >= 0; i--)); do ((i % 4 < 2)) && printf '%s\r\n' "${names[i]}"; done
} >"$game/kel.ini"

e2e_start_display 1024x768
(cd "$game" && exec valgrind --tool=callgrind --separate-threads=yes \
  --dump-after='SDL_UpdateWindowSurface*' --callgrind-out-file="$out" "$program") \
  >"$E2E_TMP/valgrind.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
sleep "$seconds"
kill -TERM "$pid"
e2e_wait_exit "$pid" 60
grep -E 'Collected' "$E2E_TMP/valgrind.log" >&2 || true
# The program ends with 0 on SIGTERM, a bare window by the signal (143).
[ "$E2E_EXIT_CODE" = 0 ] || [ "$E2E_EXIT_CODE" = 143 ] || e2e_fail "the program ended with $E2E_EXIT_CODE"
