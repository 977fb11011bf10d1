#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A desktop scaled by its Xft.dpi resource, on a 3840 x 2160 screen: the
# backend probe and the real program shown at twice their size, each pixel a
# 2 x 2 block, and driven at twice their points; at 96 dpi nothing changes.
# scaled_test.sh KELINI SKIN_PIXELS BACKEND_PROBE SKIN_LAYOUT
#   {kelini|backend|unscaled|error-box}
E2E_TIMEOUT=${E2E_TIMEOUT:-30}
source "$(dirname "$0")/lib.sh"
e2e_need xrdb
# Screenshots of a 4K screen without compression: half the work of a PNG.
E2E_SHOT=$E2E_TMP/shot.miff

program=$1
skin_pixels=$2
probe=$3
case_name=$5
e2e_load_layout "$4"
read -r kMainWidth kMainHeight <<<"${E2E_LAYOUT[main-client]}"
read -r kAboutWidth kAboutHeight <<<"${E2E_LAYOUT[about-client]}"
# Client point X Y of layout entry NAME, as "X,Y".
layout_point() { tr ' ' , <<<"${E2E_LAYOUT[$1]}"; }
out=$E2E_TMP/out
game=$E2E_TMP/game
mkdir "$game"

readonly kScreenWidth=3840 kScreenHeight=2160
dpi=192
[ "$case_name" = unscaled ] && dpi=96
scale=$((dpi / 96))

e2e_start_display "${kScreenWidth}x$kScreenHeight"
# Set as a desktop sets it, before the program starts.
xrdb -merge <<<"Xft.dpi: $dpi"
xdotool mousemove --sync 5 5

point_to() { timeout "$E2E_TIMEOUT" xdotool mousemove --sync "$1" "$2" || e2e_fail "pointer to $1 $2"; }
# Fails unless the window ID is WIDTHxHEIGHT and centred on the screen.
expect_centred() {
  local x y w h
  read -r x y w h < <(e2e_window_rect "$1")
  [ "$x $y ${w}x$h" = "$(((kScreenWidth - $2) / 2)) $(((kScreenHeight - $3) / 2)) ${2}x$3" ] ||
    e2e_fail "window at $x $y ${w}x$h, not centred at ${2}x$3"
}
# Screen point of client point X Y of the window at LEFT TOP, scaled.
screen_point() { echo "$(($3 + scale * $1)) $(($4 + scale * $2))"; }
# Expects every screen pixel of the scale x scale block of each
# "CLIENT_X,CLIENT_Y=COLOUR" in the window at LEFT TOP.
expect_blocks() {
  local left=$1 top=$2 item x y dx dy points=()
  shift 2
  for item in "$@"; do
    x=${item%,*} y=${item#*,} y=${y%=*}
    for ((dy = 0; dy < scale; dy++)); do
      for ((dx = 0; dx < scale; dx++)); do
        points+=("$((left + scale * x + dx)),$((top + scale * y + dy))=${item#*=}")
      done
    done
  done
  e2e_expect_pixels "${points[@]}"
}

# Sets `found` to the first of the program's visible windows whose size is
# (with "!": is not) WIDTHxHEIGHT; false when there is none. A search that
# fails because a window went while xdotool looked finds none and is retried.
find_sized() {
  local id w h
  found=""
  for id in $(xdotool search --onlyvisible --name '^Kel Ini Manager$' 2>/dev/null); do
    read -r _ _ w h < <(e2e_window_rect "$id" 2>/dev/null)
    if [ "$1" = "!" ]; then
      [ -n "$w" ] && [ "${w}x$h" != "$2" ] && found=$id
    elif [ "${w}x$h" = "$1" ]; then
      found=$id
    fi
    [ -n "$found" ] && return 0
  done
  return 1
}
# True once window ID is no longer on screen, or no longer exists.
window_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

case $case_name in
  backend)
    # The probe's 160 x 120 window at 100,100: red left half, blue right.
    e2e_spawn "$out" "$probe"
    main=$(e2e_wait_window "Kel Probe")
    e2e_wait_line "$out" '^focus-in main'
    read -r x y w h < <(e2e_window_rect "$main")
    [ "$x $y $w $h" = "100 100 320 240" ] || e2e_fail "probe window at $x $y ${w}x$h"
    e2e_wait_line "$out" "^screen $kScreenWidth $kScreenHeight\$"
    expect_blocks 100 100 0,0=ff0000 79,119=ff0000 80,0=0000ff 159,119=0000ff
    # Both screen pixels of a block are the same client point.
    xdotool mousemove --sync 161 201 click 1
    e2e_wait_line "$out" '^down main x=30 y=50 button=0 clicks=1'
    # The press paints an 8 x 8 square at 26..33, 46..53, as 2 x 2 blocks.
    expect_blocks 100 100 26,46=00ff00 33,53=00ff00 25,46=ff0000 34,53=ff0000
    # Presses 3 screen pixels apart (1.5 of the window's) make a double-click.
    xdotool mousemove --sync 300 200 click 1 mousemove --sync 303 200 click 1
    e2e_wait_line "$out" '^down main x=101 y=50 button=0 clicks=2'
    # Held and dragged out of the window: divided rounding down.
    xdotool mousemove --sync 120 120 mousedown 1 mousemove --sync 39 29 mouseup 1
    e2e_wait_line "$out" '^move main x=-31 y=-36 .*shift=8$'
    e2e_wait_line "$out" '^up main x=-31 y=-36 button=0'
    wmctrl -c "Kel Probe"
    e2e_wait_line "$out" '^close main'
    e2e_wait_exit "$E2E_PID"
    [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "probe exit code $E2E_EXIT_CODE"
    ;;
  kelini | unscaled)
    printf '2\r\na.kel\r\nb.kel\r\n' >"$game/kel.ini"
    touch "$game/b.kel" "$game/c.kel"
    (cd "$game" && exec "$program") >"$out" 2>"$out.err" &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
    main=$(e2e_wait_window "Kel Ini Manager")
    expect_centred "$main" $((kMainWidth * scale)) $((kMainHeight * scale))
    read -r left top _ <<<"$(e2e_window_rect "$main")"
    # The check boxes of the three rows; a tick pixel black when ticked.
    expect_blocks "$left" "$top" "$(layout_point tick.0)=000000" "$(layout_point tick.1)=000000" \
      "$(layout_point tick.2)=ffffff"
    [ "$case_name" = unscaled ] && {
      expect_blocks "$left" "$top" "250,100=$("$skin_pixels" main-background:250,100)"
      wmctrl -i -c "$main"
      e2e_wait_exit "$E2E_PID"
      [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "exit code $E2E_EXIT_CODE"
      cmp -s "$game/kel.ini" <(printf '2\r\na.kel\r\nb.kel\r\n') || e2e_fail "kel.ini changed"
      echo "PASS $case_name"
      exit 0
    }
    # A click at twice c.kel's check box ticks it.
    read -r x y <<<"$(screen_point ${E2E_LAYOUT[check-box.2]} "$left" "$top")"
    point_to "$x" "$y"
    xdotool click 1
    expect_blocks "$left" "$top" "$(layout_point tick.0)=000000" "$(layout_point tick.1)=000000" \
      "$(layout_point tick.2)=000000"
    # The About window: twice its size, centred; its lit button closes it.
    read -r x y <<<"$(screen_point ${E2E_LAYOUT[sun-icon]} "$left" "$top")"
    point_to "$x" "$y"
    xdotool click 1
    about=$(e2e_wait_window Form2)
    expect_centred "$about" $((kAboutWidth * scale)) $((kAboutHeight * scale))
    read -r aleft atop _ <<<"$(e2e_window_rect "$about")"
    expect_blocks "$aleft" "$atop" "100,70=$("$skin_pixels" about-background:100,70)"
    read -r bx by <<<"${E2E_LAYOUT[about-button]}"
    read -r hx hy _ <<<"${E2E_LAYOUT[about-highlight]}"
    read -r x y <<<"$(screen_point "$bx" "$by" "$aleft" "$atop")"
    point_to "$x" "$y"
    expect_blocks "$aleft" "$atop" "$bx,$by=$("$skin_pixels" "about-highlight:$((bx - hx)),$((by - hy))")"
    xdotool click 1
    e2e_until "$E2E_TIMEOUT" "the About window to close" window_gone "$about"
    # The OK button lit at twice its place, then a click saves.
    read -r hx hy _ <<<"${E2E_LAYOUT[ok-highlight]}"
    read -r x y <<<"$(screen_point ${E2E_LAYOUT[ok-button]} "$left" "$top")"
    point_to "$x" "$y"
    expect_blocks "$left" "$top" "331,240=$("$skin_pixels" "main-highlight:$((331 - hx)),$((240 - hy))")" \
      "250,250=$("$skin_pixels" main-background:250,250)"
    xdotool click 1
    e2e_wait_exit "$E2E_PID"
    [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "exit code $E2E_EXIT_CODE; stderr: $(cat "$out.err")"
    cmp -s "$game/kel.ini" <(printf '3\r\na.kel\r\nb.kel\r\nc.kel\r\n') ||
      e2e_fail "kel.ini is $(od -An -c "$game/kel.ini" | tr -s ' ')"
    ;;
  error-box)
    # The drawn error box of a missing mount file, once at 96 dpi and once at
    # 192: twice the size, centred, the same picture with each pixel a block.
    touch "$game/a.kel"
    for dpi in 96 192; do
      xrdb -merge <<<"Xft.dpi: $dpi"
      main_size=$((kMainWidth * dpi / 96))x$((kMainHeight * dpi / 96))
      (cd "$game" && exec "$program") >"$out" 2>"$out.err" &
      E2E_PID=$!
      E2E_PIDS+=("$E2E_PID")
      e2e_until "$E2E_TIMEOUT" "the main window at $dpi dpi" find_sized "$main_size"
      main=$found
      e2e_until "$E2E_TIMEOUT" "the error box at $dpi dpi" find_sized ! "$main_size"
      box=$found
      read -r x y w h < <(e2e_window_rect "$box")
      [ "$x $y" = "$(((kScreenWidth - w) / 2)) $(((kScreenHeight - h) / 2))" ] ||
        e2e_fail "error box at $x $y ${w}x$h, not centred"
      e2e_screenshot
      if [ "$dpi" = 96 ]; then
        small="$w $h"
        convert "$E2E_SHOT" -crop "${w}x$h+$x+$y" +repage -scale 200% "$E2E_TMP/doubled.png"
      else
        [ "$w $h" = "$((2 * ${small% *})) $((2 * ${small#* }))" ] ||
          e2e_fail "error box ${w}x$h at 192 dpi, ${small/ /x} at 96"
        [ "$(e2e_region_digest "$x" "$y" "$w" "$h")" = \
          "$(convert "$E2E_TMP/doubled.png" -depth 8 rgb:- | md5sum | cut -d' ' -f1)" ] ||
          e2e_fail "the error box at 192 dpi is not the one at 96 with each pixel doubled"
      fi
      xdotool key Return
      e2e_until "$E2E_TIMEOUT" "the error box to go" window_gone "$box"
      wmctrl -i -c "$main"
      e2e_wait_exit "$E2E_PID"
      [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "exit code $E2E_EXIT_CODE at $dpi dpi"
    done
    ;;
  *) e2e_fail "no case '$case_name'" ;;
esac
echo "PASS $case_name"
