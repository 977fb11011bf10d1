#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed desktop entry as a file manager uses it: "Open with Kel Ini
# Manager" on a game folder or on its kel.ini. Installs the build into a
# scratch prefix and checks that the installed entry, metainfo and man page
# pass their validators, and that the entry is offered for folders and
# kel.ini but not for other text files. Then, for the folder and for its
# kel.ini, has GLib launch the installed entry (`gio launch` expands the Exec
# line as GLib's file managers do) and checks that the program runs with the
# game folder current and under the entry's window class, and that it lists
# that folder's packages: a tick by keys and the save put them in its mount
# file.
# desktop_entry_test.sh BUILD_DIR SKIN_LAYOUT
E2E_TIMEOUT=${E2E_TIMEOUT:-30}
source "$(dirname "$0")/lib.sh"

build=$1
e2e_load_layout "$2"
read -r ok_x ok_y <<<"${E2E_LAYOUT[ok-button]}"
prefix=$E2E_TMP/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/kelini.desktop
[ -f "$entry" ] || e2e_fail "no desktop entry installed at $entry"
entry_key() { sed -n "s/^$1=//p" "$entry"; }

# Each validator prints nothing (the metainfo's: nothing but its success).
said=$(desktop-file-validate "$entry" 2>&1) && [ -z "$said" ] || e2e_fail "desktop-file-validate: $said"
for metainfo in "$prefix"/share/metainfo/*.metainfo.xml; do
  said=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) &&
    [ "$(tr -d '\n' <<<"$said")" = "✔ Validation was successful." ] || e2e_fail "appstreamcli: $said"
done
said=$(man --warnings -l "$prefix/share/man/man1/kelini.1.gz" 2>&1 >/dev/null) && [ -z "$said" ] ||
  e2e_fail "man: $said"

# A game folder whose name a shell would trip over.
game="$E2E_TMP/My Games/ZRK3 \$HOME \"1\" 'x' & ;"
mkdir -p "$game"
touch "$game/a.kel" "$game/b.kel" "$game/notes.txt"

# The desktop's view of the installed files, with the caches that Debian's
# triggers build: kel.ini in any letter case has a type of its own, for which
# the entry is offered, as for folders; other text files are not.
export PATH=$prefix/bin:$PATH XDG_DATA_DIRS=$prefix/share:/usr/share XDG_DATA_HOME=$E2E_TMP/home
update-mime-database "$prefix/share/mime"
update-desktop-database "$prefix/share/applications"
printf '0\r\n' >"$game/KEL.INI"
type_of() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
offered_for() { [[ $(gio mime "$1") == *$'\n\tkelini.desktop'* ]]; }
kel_ini_type=$(type_of "$game/KEL.INI")
rm "$game/KEL.INI"
[ "$kel_ini_type" != text/plain ] && offered_for "$kel_ini_type" ||
  e2e_fail "the entry is not offered for kel.ini (of type $kel_ini_type)"
offered_for inode/directory || e2e_fail "the entry is not offered for folders"
[ "$(type_of "$game/notes.txt")" = text/plain ] && ! offered_for text/plain ||
  e2e_fail "the entry is offered for every text file"

e2e_start_display 1024x768
for target in "$game" "$game/kel.ini"; do
  printf '1\r\na.kel\r\n' >"$game/kel.ini"
  # The pointer off the window (a move to where it is would never end).
  xdotool mousemove --sync 5 5
  out=$E2E_TMP/launched.out
  gio launch "$entry" "$target" >"$out" 2>&1 || e2e_fail "gio launch: $(cat "$out")"
  main=$(e2e_wait_window "Kel Ini Manager") || e2e_fail "what the launch printed: $(cat "$out")"
  pid=$(xdotool getwindowpid "$main")
  E2E_PIDS+=("$pid")

  [ "/proc/$pid/exe" -ef "$prefix/bin/kelini" ] || e2e_fail "the window is not the installed program's"
  cwd=$(readlink "/proc/$pid/cwd")
  [ "$cwd" = "$game" ] || e2e_fail "opened on '$target', the program runs in '$cwd'"
  class=$(xprop -id "$main" WM_CLASS)
  wanted="WM_CLASS(STRING) = \"$(entry_key StartupWMClass)\", \"$(entry_key StartupWMClass)\""
  [ "$class" = "$wanted" ] || e2e_fail "$class, the entry says $(entry_key StartupWMClass)"
  [ -f "$prefix/share/icons/hicolor/48x48/apps/$(entry_key Icon).png" ] ||
    e2e_fail "no icon $(entry_key Icon) installed"

  # The list holds a.kel (the mount file's, ticked) and then b.kel (the
  # folder's). No row is selected at start: the first Down selects a.kel,
  # the second b.kel, Space ticks it, and the lit OK button saves both.
  active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]; }
  e2e_until "$E2E_TIMEOUT" "the main window to take the focus" active
  xdotool key Down Down space
  read -r x y _ < <(e2e_window_rect "$main")
  xdotool mousemove --sync $((x + ok_x)) $((y + ok_y)) click 1
  gone() { process_gone "$pid"; }
  e2e_until "$E2E_TIMEOUT" "the program to end after the save" gone
  printf '2\r\na.kel\r\nb.kel\r\n' >"$E2E_TMP/expected.ini"
  cmp -s "$E2E_TMP/expected.ini" "$game/kel.ini" ||
    e2e_fail "opened on '$target', kel.ini is $(od -An -c "$game/kel.ini" | tr -s ' ')"
  e2e_log "opened on '$target', the program saved that folder's list"
done
