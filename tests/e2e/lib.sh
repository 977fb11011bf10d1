# SPDX-License-Identifier: MIT
# The end-to-end harness, sourced by each test script: a private X server
# (Xvfb) with a real window manager (openbox), waits that always end, pointer
# and key input through xdotool, and screenshot pixels.
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_start_display          # Xvfb on a free display, openbox on it; sets DISPLAY
#   e2e_spawn OUT program...   # starts a program, stdout to OUT; sets E2E_PID
#   id=$(e2e_wait_window "Title")
#   e2e_expect_pixel 110 110 ff0000
#   e2e_wait_exit "$E2E_PID"   # sets E2E_EXIT_CODE, or fails after the timeout
#   e2e_load_layout skin_layout   # the windows' layout into E2E_LAYOUT
#   e2e_probe_...              # checks of the backend probe on any backend
#
# Every process started here is ended by its id when the script exits. Each
# wait takes an optional timeout in seconds (E2E_TIMEOUT, 10, by default).
# Needs: Xvfb (xvfb), openbox, xdotool, wmctrl, xdpyinfo, xwininfo, xprop and
# xmessage (x11-utils), import and convert (imagemagick). A test whose tools
# the machine lacks is skipped (exit 77, CTest's SKIP_RETURN_CODE), naming
# the packages that bring them; with KELINI_REQUIRE_ALL_TESTS set, as
# scripts/test.sh sets it, it fails instead.

set -euo pipefail

E2E_TIMEOUT=${E2E_TIMEOUT:-10}
# Under LeakSanitizer, the leaks of the system libraries are not ours.
export LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kelini-e2e.XXXXXX")
E2E_PIDS=()
# A session bus address that refuses at once, as a desktop's bus answers at
# once. With none, SDL's start has libdbus fork a helper to look for a bus
# (autolaunch), and under AddressSanitizer a child forked while the font
# thread is allocating can wait forever for the allocator's lock.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-session-bus"

e2e_cleanup() {
  local pid i
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${E2E_PIDS[i]}
    kill "$pid" 2>/dev/null || true
    # Two seconds to end, then no choice.
    for _ in $(seq 100); do process_gone "$pid" && break; sleep 0.02; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

e2e_log() { echo "[e2e] $*" >&2; }

# Ends the test as skipped, saying why (as failed under
# KELINI_REQUIRE_ALL_TESTS).
readonly E2E_SKIPPED=77
e2e_skip() {
  [ -z "${KELINI_REQUIRE_ALL_TESTS:-}" ] || e2e_fail "$* (and KELINI_REQUIRE_ALL_TESTS is set)"
  echo "SKIP: $*" >&2
  exit $E2E_SKIPPED
}

# Skips the test unless every program named is on PATH.
# e2e_need PROGRAM...
e2e_need() {
  local program missing=() packages=()
  for program in "$@"; do
    command -v "$program" >/dev/null 2>&1 && continue
    missing+=("$program")
    case $program in
      Xvfb) packages+=(xvfb) ;;
      xdpyinfo | xwininfo | xprop | xmessage) packages+=(x11-utils) ;;
      xrdb) packages+=(x11-xserver-utils) ;;
      import | convert) packages+=(imagemagick) ;;
      gio) packages+=(libglib2.0-bin) ;;
      xdg-mime | xdg-open) packages+=(xdg-utils) ;;
      desktop-file-validate | update-desktop-database) packages+=(desktop-file-utils) ;;
      update-mime-database) packages+=(shared-mime-info) ;;
      appstreamcli) packages+=(appstream) ;;
      man) packages+=(man-db) ;;
      *) packages+=("$program") ;;
    esac
  done
  [ ${#missing[@]} -eq 0 ] ||
    e2e_skip "needs ${missing[*]} (Debian: $(printf '%s\n' "${packages[@]}" | sort -u | tr '\n' ' ' | sed 's/ $//'))"
}

# The programs of the private display, its window manager and screenshots.
e2e_need_display() { e2e_need Xvfb openbox xdotool wmctrl xdpyinfo xwininfo xprop xmessage import convert; }

# Runs `command...` every 20 ms until it succeeds; fails after the timeout.
# e2e_until TIMEOUT DESCRIPTION command...
e2e_until() {
  local timeout=$1 what=$2
  shift 2
  local deadline=$((SECONDS + timeout))
  until "$@"; do
    ((SECONDS < deadline)) || e2e_fail "timed out after ${timeout}s waiting for $what"
    sleep 0.02
  done
}

# Starts Xvfb on a display number it finds free itself (-displayfd, so tests
# run side by side), checks that the socket of that display is our server's,
# then starts openbox on it.
# e2e_start_display [WIDTHxHEIGHT]
e2e_start_display() {
  local geometry=${1:-800x600}
  e2e_need_display
  local fd_file=$E2E_TMP/display
  : >"$fd_file"
  Xvfb -displayfd 3 -screen 0 "${geometry}x24" -noreset -nolisten tcp \
    3>"$fd_file" 2>"$E2E_TMP/xvfb.log" &
  E2E_XVFB_PID=$!
  E2E_PIDS+=("$E2E_XVFB_PID")
  e2e_until "$E2E_TIMEOUT" "Xvfb to choose a display" grep -q '[0-9]' "$fd_file"
  local number
  number=$(tr -dc '0-9' <"$fd_file")
  export DISPLAY=:$number
  xvfb_listens_on "$number" || e2e_fail "the server on $DISPLAY is not our Xvfb"
  e2e_until "$E2E_TIMEOUT" "the X server on $DISPLAY" xdpyinfo_quiet
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_PIDS+=("$!")
  e2e_until "$E2E_TIMEOUT" "openbox on $DISPLAY" wm_running
  e2e_until "$E2E_TIMEOUT" "openbox to show a new window" wm_shows_a_window
  e2e_log "display $DISPLAY with openbox"
}

# True when our Xvfb holds the listening socket of display NUMBER.
xvfb_listens_on() {
  local inode link
  for inode in $(awk -v p="/tmp/.X11-unix/X$1" '$NF == p || $NF == "@" p {print $7}' /proc/net/unix); do
    for link in /proc/"$E2E_XVFB_PID"/fd/*; do
      [ "$(readlink "$link")" = "socket:[$inode]" ] && return 0
    done
  done
  return 1
}

xdpyinfo_quiet() { xdpyinfo >/dev/null 2>&1; }
wm_running() { wmctrl -m 2>/dev/null | grep -qi openbox; }
# True once openbox shows a window mapped now. One mapped in the first moments
# after openbox names itself may never be shown (4 of 40 starts of the
# toolkit probe on a loaded machine), and SDL then waits for it for ever; so
# each try maps a fresh window and waits up to a second for it.
wm_shows_a_window() {
  local pid shown=1
  xmessage -name kelini-wm-check -timeout 5 ready >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 50); do
    if xdotool search --onlyvisible --classname '^kelini-wm-check$' >/dev/null 2>&1; then
      shown=0
      break
    fi
    sleep 0.02
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return $shown
}

# Starts `program...` in the background with stdout to OUT (stderr beside it,
# OUT.err); its id is in E2E_PID.
e2e_spawn() {
  local out=$1
  shift
  "$@" >"$out" 2>"$out.err" &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
}

# Prints the id of the visible window titled exactly TITLE, once it is mapped.
# e2e_wait_window TITLE [TIMEOUT]
e2e_wait_window() {
  local title=$1 timeout=${2:-$E2E_TIMEOUT}
  e2e_until "$timeout" "window '$title'" window_mapped "$title"
  xdotool search --onlyvisible --name "^$title\$" | head -n1
}

window_mapped() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# Prints the window's client area on the root as "X Y WIDTH HEIGHT".
e2e_window_rect() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# Waits until FILE holds a line matching the extended regex PATTERN.
# e2e_wait_line FILE PATTERN [TIMEOUT]
e2e_wait_line() {
  e2e_until "${3:-$E2E_TIMEOUT}" "a line /$2/ in $(basename "$1")" grep -qE "$2" "$1"
}

# Waits for the process PID, a child of this shell, to end; its exit code is
# then in E2E_EXIT_CODE. Call it directly, not in $(...).
# e2e_wait_exit PID [TIMEOUT]
e2e_wait_exit() {
  local pid=$1 timeout=${2:-$E2E_TIMEOUT}
  e2e_until "$timeout" "process $pid to end" process_gone "$pid"
  E2E_EXIT_CODE=0
  wait "$pid" || E2E_EXIT_CODE=$?
}

process_gone() { ! kill -0 "$1" 2>/dev/null || [ "$(ps -o stat= -p "$1" | cut -c1)" = Z ]; }

# True once process PID runs PROGRAM and has its own handler for signal
# number SIGNAL (it blocks the signal first and takes it in its event wait).
# The handler stays for the whole run, whereas the blocked mask shows only
# while the program is busy: inside its wait the signal is let through.
e2e_signal_caught() {
  local pid=$1 program=$2 signal=$3 key value
  [ "/proc/$pid/exe" -ef "$program" ] || return 1
  while read -r key value; do
    [ "$key" = SigCgt: ] && return $(((0x$value & (1 << (signal - 1))) == 0))
  done <"/proc/$pid/status" 2>/dev/null
  return 1
}

# The windows' layout as tools/skin_layout prints it: E2E_LAYOUT[NAME] holds
# NAME's numbers ("X Y" for a point, "X Y WIDTH HEIGHT" for a rectangle).
# e2e_load_layout command...   (skin_layout, or a runner and it)
declare -A E2E_LAYOUT=()
e2e_load_layout() {
  local name numbers
  while read -r name numbers; do E2E_LAYOUT[$name]=$numbers; done < <("$@" | tr -d '\r')
  [ -n "${E2E_LAYOUT[main-client]:-}" ] || e2e_fail "no layout from $*"
}

# Takes a screenshot of the whole screen into E2E_SHOT.
E2E_SHOT=$E2E_TMP/shot.png
e2e_screenshot() { import -window root "$E2E_SHOT"; }

# Prints the screen's pixel at X Y as six hex digits, e.g. ff0000.
e2e_pixel() {
  e2e_screenshot
  convert "$E2E_SHOT" -crop "1x1+$1+$2" -depth 8 txt:- |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'A-F' 'a-f'
}

# Prints the colours of the last screenshot's rectangle X Y WIDTH HEIGHT, one
# a line as "count hex", most frequent first.
e2e_region_colors() {
  convert "$E2E_SHOT" -crop "$3x$4+$1+$2" +repage -depth 8 -format %c histogram:info:- |
    sed -n 's/^ *\([0-9]*\):.*#\([0-9A-Fa-f]\{6\}\).*/\1 \2/p' | tr 'A-F' 'a-f' | sort -rn
}

# Prints a digest of the last screenshot's rectangle X Y WIDTH HEIGHT.
e2e_region_digest() {
  convert "$E2E_SHOT" -crop "$3x$4+$1+$2" +repage -depth 8 rgb:- | md5sum | cut -d' ' -f1
}

# Waits until the screen shows COLOR (six hex digits) at X Y.
# e2e_expect_pixel X Y COLOR [TIMEOUT]
e2e_expect_pixel() {
  local x=$1 y=$2 color=$3 timeout=${4:-$E2E_TIMEOUT}
  local deadline=$((SECONDS + timeout)) seen
  until seen=$(e2e_pixel "$x" "$y") && [ "$seen" = "$color" ]; do
    ((SECONDS < deadline)) || e2e_fail "pixel at $x,$y is $seen, expected $color"
    sleep 0.05
  done
}

# Prints the last screenshot's pixels at the points X,Y..., one a line as
# six hex digits.
e2e_pixels() {
  local format="" point
  for point in "$@"; do format+="%[hex:p{$point}]\n"; done
  convert "$E2E_SHOT" -depth 8 -format "$format" info:- | tr 'A-F' 'a-f'
}

# Waits until one screenshot shows every X,Y=COLOR given; on the timeout
# fails, naming the points that differ.
# e2e_expect_pixels X,Y=COLOR...
e2e_expect_pixels() {
  local deadline=$((SECONDS + E2E_TIMEOUT)) points=() wanted=() seen i wrong
  for i in "$@"; do points+=("${i%=*}") wanted+=("${i#*=}"); done
  while :; do
    e2e_screenshot
    mapfile -t seen < <(e2e_pixels "${points[@]}")
    wrong=""
    for i in "${!points[@]}"; do
      [ "${seen[i]:-}" = "${wanted[i]}" ] || wrong+=" ${points[i]} is ${seen[i]:-none}, not ${wanted[i]};"
    done
    [ -z "$wrong" ] && return 0
    ((SECONDS < deadline)) || e2e_fail "on screen:$wrong"
    sleep 0.05
  done
}

# ---- The backend probe (backend_probe.cpp), on the SDL and Win32 backends ----

# Its main window ID: borderless where it asked to be, with its pixels.
e2e_probe_expect_main_window() {
  local x y w h
  read -r x y w h < <(e2e_window_rect "$1")
  [ "$x $y $w $h" = "100 100 160 120" ] || e2e_fail "main window at $x $y ${w}x$h"
  e2e_expect_pixel 110 110 ff0000
  e2e_expect_pixel 250 210 0000ff
}

# The icon of window ID: 32 x 32, see-through where the bitmap has its
# bottom-left colour, opaque grey in the middle.
e2e_probe_expect_icon() {
  local icon
  mapfile -t icon < <(xprop -id "$1" -notype 32c _NET_WM_ICON | cut -d= -f2 | tr -d ' ' | tr , '\n')
  [ "${icon[*]:0:3}" = "32 32 0" ] && [ "${icon[2 + 16 * 32 + 16]}" = $((0xff808080)) ] ||
    e2e_fail "icon is ${icon[*]:0:3} ... ${icon[2 + 16 * 32 + 16]:-}"
}

# Real clicks on the main window, seen in the probe's output OUT: a click
# that paints, the second press of a double-click, and presses 10 pixels
# apart as two single clicks.
e2e_probe_clicks() {
  local out=$1
  xdotool mousemove --sync 130 150 click 1
  e2e_wait_line "$out" '^down main x=30 y=50 button=0 clicks=1'
  e2e_wait_line "$out" '^up main x=30 y=50 button=0'
  e2e_expect_pixel 130 150 00ff00
  xdotool mousemove --sync 200 150 click --repeat 2 --delay 50 1
  e2e_wait_line "$out" '^down main x=100 y=50 button=0 clicks=2'
  xdotool mousemove --sync 130 150 click 1 mousemove --sync 140 150 click 1
  e2e_wait_line "$out" '^down main x=40 y=50 button=0 clicks=1'
}

# Real wheel turns both ways and keys on the main window, seen in the
# probe's output OUT, whose lines may end with CR (a Windows program's).
# Keys: 1 Space, 3 Escape, 4 Tab, 9 Page Up, 10 Page Down, 11 Home, 12 End.
e2e_probe_wheel_and_keys() {
  local out=$1 cr=$'\r?'
  xdotool mousemove --sync 150 150 click 4
  e2e_wait_line "$out" '^wheel main x=50 y=50 .*wheel=1 '
  xdotool click 5
  e2e_wait_line "$out" '^wheel main x=50 y=50 .*wheel=-1 '
  xdotool key space shift+Tab Escape Home Prior Next End
  e2e_wait_line "$out" "^key main .*key=1 shift=0$cr\$"
  e2e_wait_line "$out" "^key main .*key=4 shift=1$cr\$"
  e2e_wait_line "$out" '^key main .*key=3 '
  e2e_wait_line "$out" '^key main .*key=11 '
  e2e_wait_line "$out" '^key main .*key=9 '
  e2e_wait_line "$out" '^key main .*key=10 '
  e2e_wait_line "$out" '^key main .*key=12 '
}

# Desktop files: the value of KEY in GROUP of key file FILE.
# e2e_key_of FILE GROUP KEY
e2e_key_of() {
  awk -v group="[$2]" -v key="$3" '/^\[/ { in_group = ($0 == group) }
    in_group && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$1"
}

# Runs a file manager's Exec line as Dolphin and Nemo do: the key file's
# own escapes undone, the path quoted for a shell in the field code's place
# (as GLib's g_shell_quote and KDE's KShell::quoteArg quote it), then the
# line split as a shell splits it, which matches theirs where the line
# quotes every $ and ` (desktop-file-validate checks a desktop entry's).
# e2e_run_exec_line LINE FIELD_CODE PATH
e2e_run_exec_line() {
  local line=${1//\\\\/\\} quoted argv
  quoted=$(printf "'%s'" "${3//\'/\'\\\'\'}")
  line=${line//"$2"/"$quoted"}
  eval "argv=($line)"
  "${argv[@]}"
}

# A file:// URI of PATH as GLib writes one (g_filename_to_uri): every byte
# but the unreserved ones and !$&'()*+,;=:@/ as %XX.
e2e_uri_of() {
  local LC_ALL=C path=$1 uri=file:// i byte
  for ((i = 0; i < ${#path}; i++)); do
    byte=${path:i:1}
    case $byte in
      [A-Za-z0-9/._~!\$\&\'\(\)*+,\;=:@-]) uri+=$byte ;;
      *) printf -v byte '%%%02X' "'$byte"; uri+=$byte ;;
    esac
  done
  printf '%s' "$uri"
}

# Runs the Exec line of Nemo action FILE on folder PATH as Nemo of VERSION
# (4, or 5 for 5 and 6) runs it: the key file's escapes undone, %F replaced by the path, %U by its file://
# URI, each enclosed in the action's Quote; Nemo 4 puts the text in as it is,
# Nemo 5 and 6 escape it for that quote (a backslash before \ " $ ` within
# double quotes, '\'' for a ' within single ones, a backslash before every
# character a shell treats specially where none is asked). The line is then
# split by GLib's shell rules (g_shell_parse_argv: quotes and backslashes,
# no expansion).
# e2e_run_nemo_action FILE PATH VERSION
e2e_run_nemo_action() {
  local line quote argv=()
  line=$(e2e_key_of "$1" "Nemo Action" Exec)
  quote=$(e2e_key_of "$1" "Nemo Action" Quote)
  mapfile -d '' -t argv < <(python3 - "$line" "$quote" "$2" "$(e2e_uri_of "$2")" "$3" <<'EOF_PY'
import os, re, sys
line, quote, path, uri, version = sys.argv[1:]
# The key file's own escapes, undone as GKeyFile reads the value.
line = re.sub(r"\\([\\stnr])", lambda m: {"s": " ", "t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), "\\"), line)
mark = {"double": '"', "single": "'", "backtick": "`"}.get(quote, "")
def insert(text):
    if version == "5":
        if mark == '"':
            text = re.sub(r'([\\"$`])', r"\\\1", text)
        elif mark == "'":
            text = text.replace("'", "'\\''")
        elif not mark:
            text = re.sub(r"([^A-Za-z0-9/._~%+,:=@-])", r"\\\1", text)
    return mark + text + mark
line = re.sub(r"%[FU]", lambda m: insert(path if m.group(0) == "%F" else uri), line)
# g_shell_parse_argv: words split at blanks; '...' literal; "..." with \ only
# before $ ` " \ or a newline; \ outside quotes takes the next character.
words, word, started, i = [], "", False, 0
while i < len(line):
    c = line[i]
    if c in " \t\n":
        if started:
            words.append(word)
        word, started = "", False
    elif c == "'":
        end = line.index("'", i + 1)
        word, started, i = word + line[i + 1:end], True, end
    elif c == '"':
        i += 1
        while line[i] != '"':
            if line[i] == "\\" and line[i + 1] in '$`"\\\n':
                i += 1
            word += line[i]
            i += 1
        started = True
    elif c == "\\":
        i += 1
        if line[i] != "\n":
            word += line[i]
        started = True
    else:
        word, started = word + c, True
    i += 1
if started:
    words.append(word)
sys.stdout.buffer.write(b"".join(os.fsencode(w) + b"\0" for w in words))
EOF_PY
  )
  [ ${#argv[@]} -gt 0 ] || e2e_fail "no command from the Nemo action's line: $line"
  "${argv[@]}"
}

# The default programs for folders and for text files, as xdg-utils (on a
# generic desktop) and GLib name them.
e2e_folder_and_text_defaults() {
  local type
  for type in inode/directory text/plain; do
    printf '%s: xdg-mime %s, gio %s\n' "$type" "$(xdg-mime query default "$type")" \
      "$(gio mime "$type" | sed -n '1s/.*: //p')"
  done
}
