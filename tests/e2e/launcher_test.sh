#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kelini-open, the launcher the desktop files run, on a table of arguments:
# each is a folder, a file in it, or a file:// URI of either, and starts the
# kelini beside the launcher in that folder; what names no folder on this
# computer starts nothing and says why. The program is a stand-in that
# writes down the folder it was started in.
# launcher_test.sh SOURCE_DIR
source "$(dirname "$0")/lib.sh"

bin=$E2E_TMP/installed/bin
mkdir -p "$bin"
cp "$1/packaging/kelini-open" "$bin/"
started_in=$E2E_TMP/started-in
printf '#!/bin/sh\npwd >"%s"\n' "$started_in" >"$bin/kelini"
chmod +x "$bin/kelini"
# Run through a link from elsewhere, as a GNOME Files script is.
ln -s "$bin/kelini-open" "$E2E_TMP/Open with Kel Ini Manager"

nl=$'\n'
odd="ZRK3 \$HOME \"1\" 'x' & ; \`id\` \\c é${nl}two lines"
mkdir -p "$E2E_TMP/games/$odd" "$E2E_TMP/games/-" "$E2E_TMP/games/plain" "$E2E_TMP/games/a\\c"
for folder in "$odd" - plain 'a\c'; do printf '0\r\n' >"$E2E_TMP/games/$folder/kel.ini"; done
odd_uri="%20%24HOME%20%221%22%20%27x%27%20%26%20%3B%20%60id%60%20%5Cc%20%C3%A9%0Atwo%20lines"
games=$E2E_TMP/games
cd "$games"

# argument | the folder it must start in, or "refused"
cases=(
  "$games/$odd|$games/$odd"
  "$games/$odd/kel.ini|$games/$odd"
  "$games/$odd/|$games/$odd"
  "file://$games/ZRK3$odd_uri|$games/$odd"
  "file://$games/ZRK3$odd_uri/kel.ini|$games/$odd"
  "file://$games/a\\c/kel.ini|$games/a\\c"
  "file://localhost$games/plain/KEL.INI|refused"
  "file://localhost$games/plain/kel.ini|$games/plain"
  "plain|$games/plain"
  "plain/kel.ini|$games/plain"
  "kel.ini|refused"
  "-|$games/-"
  "-/kel.ini|$games/-"
  "file://elsewhere$games/plain|refused"
  "file://$games/pl%zzain|refused"
  "file://$games/plain%00/x|refused"
  "file://$games/plain%|refused"
  "$games/nowhere|refused"
  "|refused"
)
for launcher in "$bin/kelini-open" "$E2E_TMP/Open with Kel Ini Manager"; do
  for entry in "${cases[@]}"; do
    argument=${entry%|*} wanted=${entry##*|}
    rm -f "$started_in"
    # A relative folder is the current folder's, whatever CDPATH says.
    if CDPATH=$E2E_TMP/games/plain "$launcher" "$argument" 2>"$E2E_TMP/said"; then
      [ "$(cat "$started_in")" = "$wanted" ] ||
        e2e_fail "kelini-open '$argument' started in '$(cat "$started_in")', not '$wanted'"
    else
      [ "$wanted" = refused ] && [ ! -e "$started_in" ] && [ -s "$E2E_TMP/said" ] ||
        e2e_fail "kelini-open '$argument' failed ($(cat "$E2E_TMP/said")), where it should start in '$wanted'"
    fi
  done
done
"$bin/kelini-open" plain plain 2>/dev/null && e2e_fail "kelini-open took two arguments"
e2e_log "${#cases[@]} arguments, through the launcher and through a link to it"
