#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the real program killed during its save, as a player's machine
# may kill it: a game folder on a fresh NTFS image mounted through ntfs-3g (a
# Steam library shared with Windows), whose kel.ini of 1,000 names has a
# second name (a hard link, as mod managers deploy it). Each run starts the
# program, unticks the first entry, presses the lit OK button and kills the
# program (SIGKILL) 0 to 12 ms after the button's release is sent (the
# release saves and ends the program here within 9 to 10.5 ms, xdotool
# returning after 3.5 ms); kel.ini must then read as the old list
# or the new one. Prints the counts; not a test of the suite (it takes
# minutes), the README's kill table quotes it.
# killed_program_measure.sh KELINI SKIN_LAYOUT [RUNS] [FILE_SYSTEM: ntfs|here]
#   as root for ntfs; `here` uses a folder in $TMPDIR. A torn file is kept
#   as TORN_KEPT/torn-RUN.ini where TORN_KEPT names a folder.
E2E_TIMEOUT=${E2E_TIMEOUT:-30}
source "$(dirname "$0")/lib.sh"

program=$1
e2e_load_layout "$2"
runs=${3:-300}
where=${4:-ntfs}
# The kill comes up to this many microseconds after the release is sent.
max_delay_us=${KILL_DELAY_US:-12000}
read -r kHotX kHotY <<<"${E2E_LAYOUT[ok-button]}"

root=$E2E_TMP/fs
mkdir -p "$root"
if [ "$where" = ntfs ]; then
  [ "$(id -u)" = 0 ] || { echo "needs root to mount an NTFS image"; exit 77; }
  truncate -s 64M "$E2E_TMP/ntfs.img"
  mkntfs -q -F -f "$E2E_TMP/ntfs.img" >/dev/null 2>&1 || e2e_fail "mkntfs"
  ntfs-3g "$E2E_TMP/ntfs.img" "$root" || e2e_fail "ntfs-3g"
  trap 'umount "$root" 2>/dev/null; e2e_cleanup' EXIT
fi
game=$root/game
mkdir -p "$game/mods"
old=$E2E_TMP/old.ini new=$E2E_TMP/new.ini
{
  printf '1000\r\n'
  for i in $(seq 0 999); do printf '%s%d.kel\r\n' "$(printf 'p%.0s' $(seq 60))" "$i"; done
} >"$old"
{
  printf '999\r\n'
  tail -n +3 "$old"
} >"$new"
cp "$old" "$game/mods/kel.ini"
ln "$game/mods/kel.ini" "$game/kel.ini"

trap 'exit 1' INT TERM
e2e_start_display 1024x768
# Starts the program in the game folder and presses OK once its first entry
# is unticked, leaving the pointer in the hot-spot; sets pid.
start_and_press_ok() {
  cat "$old" >"$game/kel.ini" # in place: the hard link stays
  (cd "$game" && exec "$program") >"$E2E_TMP/out" 2>&1 &
  pid=$!
  E2E_PIDS+=("$pid")
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until xdotool search --onlyvisible --name '^Kel Ini Manager$' >/dev/null 2>&1; do
    if process_gone "$pid"; then
      wait "$pid"
      echo "the program ended before its window came, status $?: $(tail -c 300 "$E2E_TMP/out")" >&2
      [ -n "${TORN_KEPT:-}" ] && cp "$game"/core* "$TORN_KEPT/" 2>/dev/null
      return 1
    fi
    ((SECONDS < deadline)) || e2e_fail "timed out after ${E2E_TIMEOUT}s waiting for the main window"
    sleep 0.02
  done
  id=$(xdotool search --onlyvisible --name '^Kel Ini Manager$' | head -n1)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool key Home space # unticks the first entry
  # From outside the window, so that the move into the hot-spot is one.
  xdotool mousemove --sync 1 1
  xdotool mousemove --sync $((X + kHotX)) $((Y + kHotY))
  sleep 0.1
}
# The lines of a mount file as its reader takes them: nothing after the byte
# 0x1A, a line ended by CR with an LF after it or not, or by the end of the
# data (so a list whose last CR the save's mark took reads as before).
read_as_lines() {
  python3 -c '
import re, sys
data = open(sys.argv[1], "rb").read().split(b"\x1a", 1)[0]
lines = re.split(rb"\r\n?", data)
if lines and lines[-1] == b"": lines.pop()
sys.stdout.buffer.write(b"\n".join(repr(l).encode() for l in lines))' "$1"
}
read_as_lines "$old" >"$E2E_TMP/old.lines"
read_as_lines "$new" >"$E2E_TMP/new.lines"
whole=0 torn=0 before=0 ended=0
crashed=0
for run in $(seq "$runs"); do
  if ! start_and_press_ok; then
    crashed=$((crashed + 1))
    continue
  fi
  delay=$((RANDOM * 32768 + RANDOM))
  delay=$((delay % (max_delay_us + 1)))
  # Timed from the button's release, which saves, in the shell itself (a
  # sleep command takes longer to start than the save takes).
  xdotool mousedown 1
  start_us=${EPOCHREALTIME/./}
  xdotool mouseup 1
  while ((${EPOCHREALTIME/./} - start_us < delay)); do :; done
  if kill -KILL "$pid" 2>/dev/null; then :; else ended=$((ended + 1)); fi
  wait "$pid" 2>/dev/null || true
  read_as_lines "$game/kel.ini" >"$E2E_TMP/read.lines"
  if cmp -s "$E2E_TMP/old.lines" "$E2E_TMP/read.lines"; then
    before=$((before + 1)) whole=$((whole + 1))
  elif cmp -s "$E2E_TMP/new.lines" "$E2E_TMP/read.lines"; then
    whole=$((whole + 1))
  else
    torn=$((torn + 1))
    echo "torn in run $run, killed ${delay} us after the release: $(wc -c <"$game/kel.ini") bytes" >&2
    [ -n "${TORN_KEPT:-}" ] && cp "$game/kel.ini" "$TORN_KEPT/torn-$run.ini"
  fi
  [ "$(stat -c %h "$game/kel.ini")" = 2 ] || e2e_fail "the hard link was broken in run $run"
done
echo "$where: $((runs - crashed)) kills of the real program during its save: $torn torn," \
  "$whole whole ($before still the old list, $ended runs had ended by themselves);" \
  "$crashed starts ended before the window came"
