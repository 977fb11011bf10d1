#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program in a real X session (Xvfb, openbox), driven by xdotool
# like a player would, in a freshly prepared game folder; checked by the mount
# file's bytes, the exit code and the pixels on screen.
# kelini_test.sh KELINI SKIN_PIXELS SKIN_LAYOUT
#   {save|keys|missing-mount-file|oversized-mount-file|removed-folder|about|wm-close|skin|
#    pointer-leaves|fixed-windows|terminate|no-display}
E2E_TIMEOUT=${E2E_TIMEOUT:-30}
source "$(dirname "$0")/lib.sh"

program=$1
skin_pixels=$2
case_name=$4
e2e_load_layout "$3"
out=$E2E_TMP/kelini.out
game=$E2E_TMP/game
mkdir "$game"

# The screen, and where the two windows must come up: centred.
readonly kScreenWidth=1024 kScreenHeight=768
read -r kMainWidth kMainHeight <<<"${E2E_LAYOUT[main-client]}"
read -r kAboutWidth kAboutHeight <<<"${E2E_LAYOUT[about-client]}"
readonly kMainSize=${kMainWidth}x$kMainHeight kAboutSize=${kAboutWidth}x$kAboutHeight
readonly kMainLeft=$(((kScreenWidth - kMainWidth) / 2)) kMainTop=$(((kScreenHeight - kMainHeight) / 2))
readonly kAboutLeft=$(((kScreenWidth - kAboutWidth) / 2))
readonly kAboutTop=$(((kScreenHeight - kAboutHeight) / 2))
# Client points of the main window: inside the OK button's hot-spot, on the
# sun icon, and over plain background.
readonly kHotSpot=${E2E_LAYOUT[ok-button]} kSunIcon=${E2E_LAYOUT[sun-icon]} kBackground="250 100"
# Client point inside the About window's hot-spot.
readonly kAboutHotSpot=${E2E_LAYOUT[about-button]}

# Writes the mount file from its lines, each ended by CR LF.
write_mount_file() {
  local line
  for line in "$@"; do printf '%s\r\n' "$line"; done >"$game/kel.ini"
}

# Fails unless the mount file holds exactly the lines given, each ended by
# CR LF, and nothing else.
expect_mount_file() {
  local line expected=$E2E_TMP/expected.ini
  for line in "$@"; do printf '%s\r\n' "$line"; done >"$expected"
  cmp -s "$expected" "$game/kel.ini" ||
    e2e_fail "kel.ini is $(od -An -c "$game/kel.ini" | tr -s ' '), expected $(od -An -c "$expected" | tr -s ' ')"
}

start_program() {
  (cd "$game" && exec "$program") >"$out" 2>"$out.err" &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
}

# Prints the ids of the visible windows titled "Kel Ini Manager" whose size
# is (or, with "!", is not) WIDTHxHEIGHT.
windows_sized() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Kel Ini Manager$' 2>/dev/null); do
    read -r _ _ w h < <(e2e_window_rect "$id")
    if [ "$1" = "!" ]; then
      if [ "${w}x$h" != "$2" ]; then echo "$id"; fi
    elif [ "${w}x$h" = "$1" ]; then
      echo "$id"
    fi
  done
}
main_window_up() { [ -n "$(windows_sized "$kMainSize")" ]; }
error_box_up() { [ -n "$(windows_sized ! "$kMainSize")" ]; }
error_box_gone() { ! error_box_up; }
about_up() { xdotool search --onlyvisible --name '^Form2$' >/dev/null 2>&1; }
about_gone() { ! about_up; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Waits for the main window and checks that it is borderless and centred.
wait_main_window() {
  e2e_until "$E2E_TIMEOUT" "the main window" main_window_up
  main=$(windows_sized "$kMainSize" | head -n1)
  read -r x y w h < <(e2e_window_rect "$main")
  [ "$x $y ${w}x$h" = "$kMainLeft $kMainTop $kMainSize" ] || e2e_fail "main window at $x $y ${w}x$h"
}

# Screen point of the main window's client point X Y, as "X,Y".
at() { echo "$((kMainLeft + $1)),$((kMainTop + $2))"; }
about_at() { echo "$((kAboutLeft + $1)),$((kAboutTop + $2))"; }
point_to() {
  timeout "$E2E_TIMEOUT" xdotool mousemove --sync "${1%,*}" "${1#*,}" || e2e_fail "pointer to $1"
}
click_on() { point_to "$1" && xdotool click "${2:-1}"; }

# The check list's row N: the middle of its check box is black when ticked,
# white when not; the first pixel inside the box is white for any entry and
# the list's silver where there is none.
check_box() { at ${E2E_LAYOUT[check-box.$1]}; }
tick_of() { at ${E2E_LAYOUT[tick.$1]}; }
expect_ticks() {  # one 1 or 0 a row, from the top
  local row=0 t points=()
  for t in "$@"; do
    if [ "$t" = 1 ]; then points+=("$(tick_of $row)=000000"); else points+=("$(tick_of $row)=ffffff"); fi
    row=$((row + 1))
  done
  ((row == 0)) || points+=("$(check_box $((row - 1)))=ffffff")
  points+=("$(check_box $row)=c0c0c0")
  e2e_expect_pixels "${points[@]}"
}

# The colour the skins give the main window's client point X Y, with the OK
# button lit (LIT=1) or not: the highlight where its picture is not white,
# the sun icon where it is not purple, the window colour in the last column,
# else the background. Only for points that no label or list covers.
skin_colour() {
  local x=$1 y=$2 lit=$3 colour left top width height
  if ((x == ${E2E_LAYOUT[window-colour-column]})); then
    "$skin_pixels" window-colour
    return
  fi
  read -r left top width height <<<"${E2E_LAYOUT[ok-highlight-shown]}"
  if ((lit && x >= left && x < left + width && y >= top && y < top + height)); then
    colour=$("$skin_pixels" "main-highlight:$((x - left)),$((y - top))")
    [ "$colour" != ffffff ] && { echo "$colour"; return; }
  fi
  read -r left top width height <<<"${E2E_LAYOUT[sun-icon-shown]}"
  if ((x >= left && x < left + width && y >= top && y < top + height)); then
    colour=$("$skin_pixels" "sun-icon:$((x - left)),$((y - top))")
    [ "$colour" != 800080 ] && { echo "$colour"; return; }
  fi
  "$skin_pixels" "main-background:$x,$y"
}

# Expects the skins on screen at each client point "X,Y" given.
expect_skin() {
  local lit=$1 point points=()
  shift
  for point in "$@"; do
    points+=("$(at "${point%,*}" "${point#*,}")=$(skin_colour "${point%,*}" "${point#*,}" "$lit")")
  done
  e2e_expect_pixels "${points[@]}"
}

# Lights the OK button by a move into its hot-spot.
light_ok_button() {
  point_to "$(at $kHotSpot)"
  expect_skin 1 "$(tr ' ' , <<<"$kHotSpot")" 331,240
}

# Fails unless the window manager offers no move, resize or maximise of
# window ID, and an Alt-drag from screen point "X,Y" leaves it at
# "LEFT TOP WIDTHxHEIGHT".
expect_fixed() {
  local id=$1 from=$2 place=$3 actions x y w h
  actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
  case $actions in
    *_NET_WM_ACTION_MOVE* | *_NET_WM_ACTION_RESIZE* | *_NET_WM_ACTION_MAXIMIZE*)
      e2e_fail "the window manager offers $actions" ;;
  esac
  point_to "$from"
  xdotool keydown Alt_L mousedown 1
  for _ in $(seq 10); do xdotool mousemove_relative -- 10 10; sleep 0.02; done
  xdotool mouseup 1 keyup Alt_L
  sleep 0.3
  read -r x y w h < <(e2e_window_rect "$id")
  [ "$x $y ${w}x$h" = "$place" ] || e2e_fail "after an Alt-drag the window is at $x $y ${w}x$h"
}

expect_exit_code_0() {
  e2e_wait_exit "$E2E_PID"
  [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "exit code $E2E_EXIT_CODE; stderr: $(cat "$out.err")"
}

# The game folder's files with their checksums.
game_sums() { (cd "$game" && find . -type f -exec md5sum {} + | sort); }
snapshot_game() { game_sums >"$E2E_TMP/game.sum"; }
# Fails unless the game folder holds exactly what `snapshot_game` saw, byte
# for byte.
expect_game_unchanged() {
  local now
  now=$(game_sums)
  [ "$now" = "$(cat "$E2E_TMP/game.sum")" ] || e2e_fail "the game folder changed: $now"
}

# The mount file names a.kel and b.kel, the folder holds c.kel as well; the
# folder is remembered, and the main window shows a.kel and b.kel ticked.
start_with_two_named_and_one_new() {
  write_mount_file 2 a.kel b.kel
  touch "$game/c.kel"
  snapshot_game
  start_program
  wait_main_window
  expect_ticks 1 1 0
}

# Waits for the error box to come and take the focus, dismisses it by a key
# (KEY, by default Return) and waits for the main window to be active again.
dismiss_error_box() {
  e2e_until "$E2E_TIMEOUT" "the error box" error_box_up
  box=$(windows_sized ! "$kMainSize" | head -n1)
  e2e_until "$E2E_TIMEOUT" "the error box to take the focus" active_is "$box"
  xdotool key "${1:-Return}"
  e2e_until "$E2E_TIMEOUT" "the error box to go" error_box_gone
  e2e_until "$E2E_TIMEOUT" "the main window to be active again" active_is "$main"
}

# For a start that failed with a box: the box, an empty list, OK that
# shows the box again and writes nothing, and a close that ends with 0. The
# boxes go by Space and by Escape.
expect_box_at_start_and_at_ok() {
  wait_main_window
  dismiss_error_box space
  expect_ticks  # no entry
  light_ok_button
  xdotool click 1
  dismiss_error_box Escape
  wmctrl -i -c "$main"
  expect_exit_code_0
}

# True once the process PID runs the program and the program has taken
# charge of SIGTERM; before that a signal is the system's default end.
# A program that ends before it takes the signal fails the case at once,
# with what it said.
signals_taken() {
  if process_gone "$1"; then
    local code=0
    wait "$1" || code=$?
    e2e_fail "the program ended before it took SIGTERM: exit code $code; stderr: $(cat "$out.err")"
  fi
  e2e_signal_caught "$1" "$program" 15
}

if [ "$case_name" != no-display ]; then
  e2e_start_display "${kScreenWidth}x$kScreenHeight"
  # The pointer starts off the windows, so nothing is lit by accident.
  point_to 5,5
fi

case $case_name in
  save)
    # Ticks one package that the mount file lacks, unticks one it names, and
    # saves with the lit OK button.
    write_mount_file 2 a.kel b.kel
    touch "$game/b.kel" "$game/c.kel" "$game/D.KEL" "$game/notes.txt"
    start_program
    wait_main_window
    expect_ticks 1 1 0 0  # a.kel, b.kel, c.kel, D.KEL
    click_on "$(check_box 2)"
    click_on "$(check_box 1)"
    expect_ticks 1 0 1 0
    light_ok_button
    xdotool click 1
    expect_exit_code_0
    expect_mount_file 2 a.kel c.kel
    ;;
  keys)
    # The list's keys: End, Page Up (a page is the 15 rows shown, less one),
    # Page Down, Up, Home and Down move the selection, and Space unticks the
    # entry each reaches; the saved mount file tells which those were.
    names=()
    for i in $(seq -w 0 39); do names+=("p$i.kel"); done
    write_mount_file 40 "${names[@]}"
    start_program
    wait_main_window
    e2e_expect_pixels "$(tick_of 0)=000000" "$(tick_of 14)=000000"
    e2e_until "$E2E_TIMEOUT" "the main window to take the focus" active_is "$main"
    xdotool key End space Prior space Next Up space Home Down space
    light_ok_button
    xdotool click 1
    expect_exit_code_0
    kept=()
    for name in "${names[@]}"; do
      case $name in p01.kel | p25.kel | p38.kel | p39.kel) ;; *) kept+=("$name") ;; esac
    done
    expect_mount_file 36 "${kept[@]}"
    ;;
  missing-mount-file)
    # One error box at start, dismissed by the keypad's Enter; the list stays
    # empty and a save writes a mount file that holds only the count 0.
    touch "$game/a.kel"
    start_program
    wait_main_window
    dismiss_error_box KP_Enter
    expect_ticks  # no entry
    light_ok_button
    xdotool click 1
    expect_exit_code_0
    expect_mount_file 0
    ;;
  oversized-mount-file)
    # A kel.ini of 50 GB (sparse) with no line end after its first bytes: the
    # box at once, the list empty; OK writes nothing and shows the box again;
    # the file keeps its size and its bytes; a close ends the program with 0.
    printf '2\r\na.kel\r\n' >"$E2E_TMP/head"
    cp "$E2E_TMP/head" "$game/kel.ini"
    truncate -s 50G "$game/kel.ini"
    touch "$game/a.kel"
    start_program
    expect_box_at_start_and_at_ok
    [ "$(stat -c %s "$game/kel.ini")" = 53687091200 ] || e2e_fail "kel.ini is $(stat -c %s "$game/kel.ini") bytes"
    cmp -s -n 9 "$E2E_TMP/head" "$game/kel.ini" || e2e_fail "kel.ini begins with other bytes"
    ;;
  removed-folder)
    # Started from a file manager left open on a folder removed since: the
    # box; OK cannot create the mount file there and shows a box again; a
    # close ends the program with 0.
    (cd "$game" && rmdir "$game" && exec "$program") >"$out" 2>"$out.err" &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
    expect_box_at_start_and_at_ok
    [ ! -e "$game" ] || e2e_fail "the folder is back"
    ;;
  about)
    # The sun icon opens the About window centred; its lit button closes it;
    # the ticks stay; opened again its button is unlit; the mount file is
    # not touched.
    start_with_two_named_and_one_new
    click_on "$(check_box 0)"
    expect_ticks 0 1 0
    for showing in first second; do
      click_on "$(at $kSunIcon)"
      e2e_until "$E2E_TIMEOUT" "the About window" about_up
      about=$(xdotool search --onlyvisible --name '^Form2$' | head -n1)
      read -r x y w h < <(e2e_window_rect "$about")
      [ "$x $y ${w}x$h" = "$kAboutLeft $kAboutTop $kAboutSize" ] ||
        e2e_fail "About window at $x $y ${w}x$h"
      read -r ax ay <<<"$kAboutHotSpot"
      read -r hx hy _ <<<"${E2E_LAYOUT[about-highlight]}"
      e2e_expect_pixels "$(about_at "$ax" "$ay")=$("$skin_pixels" "about-background:$ax,$ay")"
      point_to "$(about_at "$ax" "$ay")"
      e2e_expect_pixels "$(about_at "$ax" "$ay")=$("$skin_pixels" "about-highlight:$((ax - hx)),$((ay - hy))")"
      xdotool click 1
      e2e_until "$E2E_TIMEOUT" "the About window to close ($showing showing)" about_gone
      e2e_until "$E2E_TIMEOUT" "the main window to be active again" active_is "$main"
      expect_ticks 0 1 0
      point_to "$(at $kBackground)"
    done
    wmctrl -i -c "$main"
    expect_exit_code_0
    expect_game_unchanged
    ;;
  wm-close)
    # A close request of the window manager ends the program without saving.
    start_with_two_named_and_one_new
    click_on "$(check_box 2)"
    expect_ticks 1 1 1
    light_ok_button
    wmctrl -i -c "$main"
    expect_exit_code_0
    expect_game_unchanged
    ;;
  skin)
    # The skins where they belong: the background, the sun icon (its purple
    # see-through), the window colour in the last column; the lit OK button
    # over the hot-spot (its white corners see-through), unlit again off it.
    write_mount_file 1 a.kel
    start_program
    wait_main_window
    expect_ticks 1
    # Plain background, each side of the window colour's column, the sun
    # icon's corners and middle, the hot-spot's inner corners, and the
    # highlight picture's corners and its control's far one.
    column=${E2E_LAYOUT[window-colour-column]}
    read -r sx sy sw sh <<<"${E2E_LAYOUT[sun-icon-shown]}"
    read -r hx hy hw hh <<<"${E2E_LAYOUT[ok-highlight-shown]}"
    read -r cx cy cw ch <<<"${E2E_LAYOUT[ok-highlight]}"
    read -r kl kt kr kb <<<"${E2E_LAYOUT[ok-hot-spot]}"
    points=(250,100 300,150 $((column - 1)),$((kMainHeight - 1)) "$column,0"
            "$column,$((kMainHeight / 2))" "$column,$((kMainHeight - 1))"
            $((sx + 1)),$((sy + 1)) "$(tr ' ' , <<<"$kSunIcon")" $((sx + sw - 1)),$((sy + sh - 1))
            "$sx,$((sy + sh))" "$(tr ' ' , <<<"$kHotSpot")" 331,240
            $((hx + 1)),$((hy + 1)) $((hx + hw - 1)),$((hy + hh - 1))
            $((cx + cw - 1)),$((cy + ch - 1)) $((kl + 1)),$((kt + 1)) $((kr - 1)),$((kb - 1)))
    expect_skin 0 "${points[@]}"
    light_ok_button
    expect_skin 1 "${points[@]}"
    # Inside the highlight's rectangle but off the hot-spot: still lit.
    point_to "$(at $((cx + 4)) $((cy + 5)))"
    point_to "$(at $((cx + cw - 3)) $((cy + ch - 2)))"
    expect_skin 1 "${points[@]}"
    # Over the background again: unlit.
    point_to "$(at $((cx - 6)) $((cy + 5)))"
    expect_skin 0 "${points[@]}"
    wmctrl -i -c "$main"
    expect_exit_code_0
    ;;
  pointer-leaves)
    # Lit, the OK button stays lit when the pointer leaves the window in one
    # jump from the hot-spot, down, left, up or right: the window saw no move
    # over the background. A click on the first check box after each jump
    # shows that the program has taken the pointer's leaving by then.
    write_mount_file 1 a.kel
    start_program
    wait_main_window
    expect_ticks 1
    ticked=1
    hot_spot=$(tr ' ' , <<<"$kHotSpot")
    for outside in "331 400" "-60 240" "331 -60" "460 240"; do
      light_ok_button
      point_to "$(at $outside)"
      click_on "$(check_box 0)"
      ticked=$((1 - ticked))
      expect_ticks "$ticked"
      expect_skin 1 "$hot_spot" 331,240
      # Over the background again: unlit.
      point_to "$(at $kBackground)"
      expect_skin 0 "$hot_spot" 331,240
    done
    wmctrl -i -c "$main"
    expect_exit_code_0
    ;;
  fixed-windows)
    # The window manager offers neither a move nor a resize of either window
    # (nor a maximise), and an Alt-drag, openbox's move, leaves each where it
    # is.
    start_with_two_named_and_one_new
    expect_fixed "$main" "$(at $kBackground)" "$kMainLeft $kMainTop $kMainSize"
    click_on "$(at $kSunIcon)"
    e2e_until "$E2E_TIMEOUT" "the About window" about_up
    about=$(xdotool search --onlyvisible --name '^Form2$' | head -n1)
    expect_fixed "$about" "$(about_at 100 30)" "$kAboutLeft $kAboutTop $kAboutSize"
    read -r ax ay <<<"$kAboutHotSpot"
    click_on "$(about_at "$ax" "$ay")"
    e2e_until "$E2E_TIMEOUT" "the About window to close" about_gone
    wmctrl -i -c "$main"
    expect_exit_code_0
    expect_game_unchanged
    ;;
  terminate)
    # SIGTERM (every third start SIGINT) at a random moment of start-up or
    # of the idle main window, with no input to wake the program: each start
    # ends at once with exit code 0 and leaves the game folder as it was.
    write_mount_file 2 a.kel b.kel
    touch "$game/b.kel" "$game/c.kel"
    snapshot_game
    for round in $(seq 30); do
      signal=TERM
      ((round % 3 == 0)) && signal=INT
      # A background job of a script starts with SIGINT ignored; a terminal's
      # program does not.
      (cd "$game" && exec env --default-signal=INT "$program") >"$out" 2>"$out.err" &
      E2E_PID=$!
      E2E_PIDS+=("$E2E_PID")
      e2e_until "$E2E_TIMEOUT" "the program to take SIGTERM (start $round)" signals_taken "$E2E_PID"
      delay_ms=$((RANDOM % 51))
      ((round % 10 == 0)) && { wait_main_window; delay_ms=$((delay_ms * 4)); }
      sleep "$(printf '0.%03d' "$delay_ms")"
      kill -"$signal" "$E2E_PID"
      e2e_wait_exit "$E2E_PID"
      [ "$E2E_EXIT_CODE" = 0 ] ||
        e2e_fail "start $round, SIG$signal after ${delay_ms} ms: exit code $E2E_EXIT_CODE; stderr: $(cat "$out.err")"
      expect_game_unchanged
    done
    ;;
  no-display)
    # No X display to show on, or one nobody serves, and no fallback to an
    # invisible one: the reason on stderr, exit code 1, at once, and the game
    # folder as it was.
    write_mount_file 1 a.kel
    touch "$game/a.kel"
    snapshot_game
    number=5000
    while grep -q "/tmp/.X11-unix/X$number\$" /proc/net/unix; do number=$((number + 1)); done
    while IFS='|' read -r environment message; do
      code=0
      (cd "$game" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER $environment \
        timeout 5 "$program") >"$out" 2>"$out.err" || code=$?
      [ "$code" = 1 ] || e2e_fail "with '$environment': exit code $code"
      [ "$(cat "$out.err")" = "Kel Ini Manager: $message" ] ||
        e2e_fail "with '$environment': stderr is '$(cat "$out.err")'"
      [ ! -s "$out" ] || e2e_fail "with '$environment': stdout is '$(cat "$out")'"
      expect_game_unchanged
    done <<EOF
|cannot open the display: DISPLAY is not set
SDL_VIDEODRIVER=offscreen|cannot open the display: DISPLAY is not set
SDL_VIDEODRIVER=dummy WAYLAND_DISPLAY=wayland-0|cannot open the display: DISPLAY is not set
DISPLAY=:$number|cannot open the display ":$number"
EOF
    ;;
  *) e2e_fail "no case '$case_name'" ;;
esac
echo "PASS $case_name"
