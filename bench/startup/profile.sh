#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One start of the program under callgrind, on a private Xvfb (1024 x 768)
# with openbox, in a game folder like the start-up benchmark's (PACKAGES
# package files, every other one in upper case, the mount file naming half of
# them): instruction counts, which repeat from run to run where times do not.
# The program gets SIGTERM after SECONDS (its first frame is up long before).
#   profile.sh KELINI OUT [PACKAGES=1000] [SECONDS=10]
# OUT gets one file per thread (OUT-01 the program's own, OUT-02 the font
# engine's); read them with callgrind_annotate --inclusive=yes OUT-01.
source "$(dirname "$0")/../../tests/e2e/lib.sh"
program=$(realpath "$1")
out=$(realpath -m "$2")
packages=${3:-1000}
seconds=${4:-10}
command -v valgrind >/dev/null || e2e_fail "needs valgrind"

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
  --callgrind-out-file="$out" "$program") >"$E2E_TMP/valgrind.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
sleep "$seconds"
kill -TERM "$pid"
e2e_wait_exit "$pid" 60
grep -E 'Collected' "$E2E_TMP/valgrind.log" >&2 || true
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "the program ended with $E2E_EXIT_CODE"
