#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One look whatever fonts the machine has: the real program's main window,
# its list built, is the same pixel for pixel when fontconfig knows only the
# Liberation faces, only DejaVu, or no font at all (FONTCONFIG_FILE names a
# private configuration for each start); and its names being Latin, which
# the built-in faces draw, it never loads fontconfig.
# font_setup_test.sh KELINI LIBERATION_FOLDER DEJAVU_FOLDER
source "$(dirname "$0")/lib.sh"
e2e_need_display

program=$(realpath "$1")
game=$E2E_TMP/game
mkdir "$game"
# Names with every letter case, digits and punctuation, half of them ticked.
names=(Textures.KEL hud_widescreen.kel "Maps (v2) + extras.kel" QWERTYUIOP.kel jjj-ffff_gg.kel
  Sound_1999.KEL "A'b,c;d=e~f@g#h.kel" wwwmmm.kel)
for name in "${names[@]}"; do printf K >"$game/$name"; done
printf '4\r\n%s\r\n%s\r\n%s\r\n%s\r\n' "${names[1]}" "${names[3]}" "${names[5]}" "${names[7]}" \
  >"$game/kel.ini"

# A fontconfig configuration whose only font folder is FOLDER (none when
# empty), with a cache of its own.
write_config() {
  local file=$1 folder=$2
  {
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
    echo '<fontconfig>'
    [ -n "$folder" ] && echo "  <dir>$folder</dir>"
    echo "  <cachedir>$E2E_TMP/fontconfig-cache</cachedir>"
    echo '</fontconfig>'
  } >"$file"
}

e2e_start_display 1024x768
# The pointer away from the window, so that nothing in it is lit.
xdotool mousemove 5 5

# Starts the program with fontconfig set up by CONFIG, waits until its
# window holds still, and puts a digest of the window's pixels in DIGEST and
# the screenshot in NAME.png.
window_digest() {
  local config=$1 name=$2 id x y w h last="" i
  (cd "$game" && FONTCONFIG_FILE=$config exec "$program") >"$E2E_TMP/$name.out" 2>&1 &
  local pid=$!
  E2E_PIDS+=("$pid")
  id=$(e2e_wait_window "Kel Ini Manager")
  [ -n "$id" ] || e2e_fail "no window with fontconfig holding $name: $(cat "$E2E_TMP/$name.out")"
  # The same frame twice, a quarter of a second apart, once the list is
  # there (its build and first paint come after the first activation).
  for ((i = 0; i < 80; i++)); do
    read -r x y w h < <(e2e_window_rect "$id")
    e2e_screenshot
    DIGEST=$(e2e_region_digest "$x" "$y" "$w" "$h")
    [ "$DIGEST" = "$last" ] && [ "$i" -ge 4 ] && break
    last=$DIGEST
    sleep 0.25
  done
  cp "$E2E_SHOT" "$E2E_TMP/$name.png"
  if grep -q libfontconfig "/proc/$pid/maps"; then
    e2e_fail "the program ($name) loaded fontconfig for Latin names: $(grep libfontconfig "/proc/$pid/maps" | head -n 1)"
  fi
  [ -z "${FONT_SETUP_SHOTS:-}" ] || cp "$E2E_SHOT" "$FONT_SETUP_SHOTS/$name.png"
  kill -TERM "$pid"
  e2e_wait_exit "$pid"
  [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "the program ($name) ended with $E2E_EXIT_CODE"
  e2e_until "$E2E_TIMEOUT" "the window ($name) to go" window_gone
}
window_gone() { ! xdotool search --onlyvisible --name '^Kel Ini Manager$' >/dev/null 2>&1; }

write_config "$E2E_TMP/liberation.conf" "$2"
write_config "$E2E_TMP/dejavu.conf" "$3"
write_config "$E2E_TMP/none.conf" ""
window_digest "$E2E_TMP/liberation.conf" liberation
liberation=$DIGEST
for setup in dejavu none; do
  window_digest "$E2E_TMP/$setup.conf" "$setup"
  if [ "$DIGEST" != "$liberation" ]; then
    differing=$(compare -metric AE "$E2E_TMP/liberation.png" "$E2E_TMP/$setup.png" null: 2>&1 || true)
    e2e_fail "with fontconfig holding $setup the window differs from Liberation's ($differing pixels of the screen)"
  fi
  e2e_log "$setup: the same window as with Liberation ($DIGEST)"
done
