#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Requests from outside to end the real program, on a private Xvfb with
# openbox: each ends it with exit code 0 and leaves the game folder as it was.
#
#   end_request_test.sh KELINI HUNG_FOLDER CASE     (HUNG_FOLDER: hung_folder, or none)
#
# Cases:
#   early-signals  SIGTERM, SIGINT and SIGHUP 0 to 20 ms after the system's
#                  loader handed the program over (the loader's statistics,
#                  LD_DEBUG=statistics, printed as it hands over), 150
#                  starts: every one must end with exit code 0. (A signal
#                  while the loader still maps the program's libraries ends
#                  it as the system ends any program: none of its code has
#                  run. Those are counted too, from the start of its file.)
#   hung-folder    the game folder is a FUSE file system (HUNG_FOLDER, built
#                  by the tests on libfuse 3) that answers everything but the
#                  read of kel.ini's data, which it never answers: the program
#                  waits on that read, and each signal must still end it.
#                  Needs /dev/fuse and the right to mount (root, or
#                  fusermount3); skips (77) without them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1") hung_folder=$2 case_name=$3
source "$here/lib.sh"
trap 'e2e_fail "line $LINENO: $BASH_COMMAND"' ERR

out=$E2E_TMP/out
game=$E2E_TMP/game
mkdir -p "$game"
printf '1\r\na.kel\r\n' >"$game/kel.ini"
touch "$game/a.kel" "$game/b.kel"
snapshot() { (cd "$1" && find . -printf '%p %s %T@\n' | sort && cat kel.ini) >"$2"; }

# Starts the program in FOLDER with SIGINT at its default (a background job
# of a script starts with it ignored) and waits until the process runs the
# program's own file; with "handed-over", until the loader has handed it
# over too.
start_in() {
  local environment=()
  [ "${2:-}" = handed-over ] && environment=(LD_DEBUG=statistics)
  (cd "$1" && exec env --default-signal=INT "${environment[@]}" "$program") >"$out" 2>"$out.err" &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until [ "/proc/$E2E_PID/exe" -ef "$program" ]; do
    ((SECONDS < deadline)) || e2e_fail "the program did not start"
  done
  [ "${2:-}" = handed-over ] || return 0
  # Its last line at the hand-over; read without starting a process.
  local said=()
  until mapfile -t said <"$out.err" && [[ "${said[*]}" == *"time needed to load objects"* ]]; do
    ((SECONDS < deadline)) || e2e_fail "no word from the loader"
  done
}

e2e_start_display 1024x768
case $case_name in
  early-signals)
    snapshot "$game" "$E2E_TMP/before"
    signals=(TERM INT HUP)
    failed=0
    for from in handed-over started; do
      declare -A codes=()
      for round in $(seq 150); do
        signal=${signals[round % 3]}
        delay_ms=$((RANDOM % 21))
        start_in "$game" "$from"
        ((delay_ms == 0)) || sleep "$(printf '0.%03d' "$delay_ms")"
        kill -"$signal" "$E2E_PID"
        e2e_wait_exit "$E2E_PID"
        codes[$E2E_EXIT_CODE]=$((${codes[$E2E_EXIT_CODE]:-0} + 1))
        if [ "$E2E_EXIT_CODE" != 0 ] && [ "$from" = handed-over ]; then
          failed=$((failed + 1))
          e2e_log "start $round: SIG$signal $delay_ms ms after the hand-over, exit code $E2E_EXIT_CODE"
        fi
      done
      for code in "${!codes[@]}"; do e2e_log "from $from: exit code $code: ${codes[$code]} starts"; done
      unset codes
    done
    snapshot "$game" "$E2E_TMP/after"
    cmp -s "$E2E_TMP/before" "$E2E_TMP/after" || e2e_fail "the game folder changed"
    ((failed == 0)) || e2e_fail "$failed of 150 starts did not end with exit code 0"
    ;;
  hung-folder)
    [ "$hung_folder" != none ] || { echo "SKIP: built without libfuse 3's development files"; exit 77; }
    [ -c /dev/fuse ] || { echo "SKIP: no /dev/fuse here"; exit 77; }
    mnt=$E2E_TMP/hung
    mkdir -p "$mnt"
    # Unmounted first whatever happens (detached: a reader may still wait in it).
    trap 'umount -l "$mnt" 2>/dev/null || fusermount3 -u -z "$mnt" 2>/dev/null || true; e2e_cleanup' EXIT
    for signal in TERM INT HUP; do
      "$hung_folder" "$mnt" "$E2E_TMP/read-asked" 2>"$E2E_TMP/fuse.err" &
      fuse_pid=$!
      E2E_PIDS+=("$fuse_pid")
      if ! e2e_until 5 "the hung folder" mountpoint -q "$mnt" 2>/dev/null; then :; fi
      if ! mountpoint -q "$mnt"; then
        echo "SKIP: the hung folder cannot be mounted here: $(cat "$E2E_TMP/fuse.err")"
        exit 77
      fi
      rm -f "$E2E_TMP/read-asked"
      start_in "$mnt"
      e2e_until "$E2E_TIMEOUT" "the program to read kel.ini" test -e "$E2E_TMP/read-asked"
      # Inside the read for a moment: the kernel's wait, state D.
      sleep 0.3
      state=$(ps -o stat= -p "$E2E_PID" || true)
      e2e_log "SIG$signal to the program in state $state"
      kill -"$signal" "$E2E_PID"
      e2e_wait_exit "$E2E_PID" 10
      [ "$E2E_EXIT_CODE" = 0 ] ||
        e2e_fail "SIG$signal in the hung read: exit code $E2E_EXIT_CODE; stderr: $(cat "$out.err")"
      # Its read never ends, and its own end would wait for it.
      umount -l "$mnt" 2>/dev/null || fusermount3 -u -z "$mnt" 2>/dev/null || true
      kill -KILL "$fuse_pid" 2>/dev/null || true
      wait "$fuse_pid" 2>/dev/null || true
    done
    ;;
  *) e2e_fail "no case '$case_name'" ;;
esac
echo "PASS $case_name"
