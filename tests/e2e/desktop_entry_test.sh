#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed desktop files as the desktop uses them, installed from the
# build into a scratch prefix and seen through a private XDG_DATA_HOME and
# XDG_DATA_DIRS, so the machine's own desktop is never touched.
#   files:  the entry, the Dolphin service menu, the Nemo action, the
#           metainfo and the man pages pass their checks; the entry is
#           offered for kel.ini (a type of its own) and for nothing else, so
#           the default programs for folders and text files stay what they
#           were, with a file manager installed and without;
#   launch: a game folder's kel.ini double-clicked (`gio open`, and
#           xdg-utils' own opener), and the folder's "Open with Kel Ini
#           Manager" as Dolphin (both service menus) and Nemo (4, and 5
#           and 6) expand their Exec lines, and a
#           file:// URI: each starts the installed program with the game
#           folder current and its list shown; a tick by keys and the save
#           put them in that folder's kel.ini.
# desktop_entry_test.sh BUILD_DIR SKIN_LAYOUT files|launch
E2E_TIMEOUT=${E2E_TIMEOUT:-30}
source "$(dirname "$0")/lib.sh"
e2e_need desktop-file-validate update-desktop-database update-mime-database gio xdg-mime xdg-open \
  appstreamcli man

build=$1
case=$3
prefix=$E2E_TMP/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/kelini.desktop
service_menu=$prefix/share/kio/servicemenus/kelini.desktop
old_service_menu=$prefix/share/kservices5/ServiceMenus/kelini.desktop
nemo_action=$prefix/share/nemo/actions/kelini.nemo_action
for file in "$entry" "$service_menu" "$old_service_menu" "$nemo_action" "$prefix/bin/kelini-open"; do
  [ -f "$file" ] || e2e_fail "not installed: $file"
done
# A game folder whose name a shell would trip over.
game="$E2E_TMP/My Games/ZRK3 \$HOME \"1\" 'x' & ; \`id\` é"
mkdir -p "$game"
touch "$game/a.kel" "$game/b.kel" "$game/notes.txt"

# The desktop's view: a system data folder with a file manager that takes
# folders and an editor that takes text files (as pcmanfm and mousepad
# declare them), the user's own folder, and, once installed, the prefix
# with the caches that Debian's triggers build.
system=$E2E_TMP/system
mkdir -p "$system/applications"
for program in files:inode/directory editor:text/plain; do
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=true %%f\nMimeType=%s;\n' \
    "${program%%:*}" "${program#*:}" >"$system/applications/${program%%:*}.desktop"
done
update-desktop-database "$system/applications"
export XDG_DATA_HOME=$E2E_TMP/home/.local/share XDG_CONFIG_HOME=$E2E_TMP/home/.config
export XDG_CONFIG_DIRS=$E2E_TMP/config-dirs HOME=$E2E_TMP/home
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
mkdir -p "$XDG_DATA_HOME"
update-mime-database "$prefix/share/mime" 2>/dev/null  # it says the prefix is not yet looked into
update-desktop-database "$prefix/share/applications"
with_prefix=$prefix/share:$system:/usr/share
export PATH=$prefix/bin:$PATH  # the entry's TryExec

if [ "$case" = files ]; then
  for file in "$entry" "$service_menu"; do
    said=$(desktop-file-validate "$file" 2>&1) && [ -z "$said" ] || e2e_fail "desktop-file-validate: $said"
  done
  # The older Dolphin's copy (a KDE service, which desktop-file-validate does
  # not know): of the type and service type those Dolphins look for, on
  # folders, with the same action as the newer one, and of the same file
  # name, by which newer Dolphins show the two once.
  for key in "Desktop Entry|Type|Service" "Desktop Entry|X-KDE-ServiceTypes|KonqPopupMenu/Plugin" \
    "Desktop Entry|MimeType|inode/directory;" "Desktop Entry|Actions|OpenGameFolder;"; do
    IFS='|' read -r group name value <<<"$key"
    [ "$(e2e_key_of "$old_service_menu" "$group" "$name")" = "$value" ] ||
      e2e_fail "the older service menu's $name is not $value"
  done
  for name in Name Exec Icon; do
    [ "$(e2e_key_of "$old_service_menu" "Desktop Action OpenGameFolder" $name)" = \
      "$(e2e_key_of "$service_menu" "Desktop Action OpenGameFolder" $name)" ] ||
      e2e_fail "the two service menus' actions differ in $name"
  done
  [ "${old_service_menu##*/}" = "${service_menu##*/}" ] || e2e_fail "the service menus' names differ"
  # desktop-file-validate knows no Nemo actions: their own required keys.
  [ "$(sed -n '/^\[/p' "$nemo_action")" = "[Nemo Action]" ] || e2e_fail "the Nemo action has other groups"
  for key in Name Exec Selection Extensions; do
    [ -n "$(e2e_key_of "$nemo_action" "Nemo Action" "$key")" ] || e2e_fail "the Nemo action has no $key"
  done
  # Nothing to say but, from a validator older than AppStream 1.0, that it
  # does not know the <developer> tag that 1.0 wants.
  for metainfo in "$prefix"/share/metainfo/*.metainfo.xml; do
    said=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) &&
      [ -z "$(grep -E '^[A-Z]: ' <<<"$said" | grep -vE '^I: [^ ]+: unknown-tag developer$')" ] &&
      grep -qE '✔ Validation was successful' <<<"$said" || e2e_fail "appstreamcli: $said"
  done
  for page in kelini kelini-open; do
    said=$(cd "$prefix/share/man" && man --warnings -l "man1/$page.1.gz" 2>&1 >/dev/null) && [ -z "$said" ] ||
      e2e_fail "man $page: $said"
  done

  for dirs in /usr/share "$system:/usr/share"; do
    before=$(XDG_DATA_DIRS=$dirs e2e_folder_and_text_defaults)
    after=$(XDG_DATA_DIRS=$prefix/share:$dirs e2e_folder_and_text_defaults)
    [ "$before" = "$after" ] || e2e_fail "with $dirs, installing changed the defaults from
$before
to
$after"
    e2e_log "with $dirs: $(tr '\n' ' ' <<<"$after")"
  done
  export XDG_DATA_DIRS=$with_prefix
  [[ $(XDG_DATA_DIRS=$system:/usr/share e2e_folder_and_text_defaults) == *"inode/directory: xdg-mime files.desktop, gio files.desktop"* ]] ||
    e2e_fail "the stand-in file manager is not the default for folders: $(e2e_folder_and_text_defaults)"

  # kel.ini in any letter case has a type of its own, for which the entry
  # is offered and the default; for folders and text files it is not even
  # offered.
  type_of() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
  offered_for() { [[ $(gio mime "$1") == *$'\n\tkelini.desktop'* ]]; }
  for name in kel.ini KEL.INI; do
    printf '0\r\n' >"$game/$name"
    kel_ini_type=$(type_of "$game/$name")
    rm "$game/$name"
    [ "$kel_ini_type" != text/plain ] && offered_for "$kel_ini_type" &&
      [ "$(xdg-mime query default "$kel_ini_type")" = kelini.desktop ] ||
      e2e_fail "the entry is not the default for $name (of type $kel_ini_type): gio says $(gio mime "$kel_ini_type" | tr "\n\t" "  "), xdg-mime $(xdg-mime query default "$kel_ini_type")"
  done
  ! offered_for inode/directory || e2e_fail "the entry is offered for every folder"
  [ "$(type_of "$game/notes.txt")" = text/plain ] && ! offered_for text/plain ||
    e2e_fail "the entry is offered for every text file"
  e2e_log "offered for $kel_ini_type only; the folders' and text files' defaults unchanged"
  exit 0
fi

[ "$case" = launch ] || e2e_fail "unknown case $case"
export XDG_DATA_DIRS=$with_prefix
e2e_load_layout "$2"
read -r ok_x ok_y <<<"${E2E_LAYOUT[ok-button]}"
# The folder's file:// URI: every byte but the unreserved ones as %XX.
uri_of() {
  local LC_ALL=C path=$1 uri=file:// i byte
  for ((i = 0; i < ${#path}; i++)); do
    byte=${path:i:1}
    case $byte in
      [A-Za-z0-9/._~-]) uri+=$byte ;;
      *) printf -v byte '%%%02X' "'$byte"; uri+=$byte ;;
    esac
  done
  printf '%s' "$uri"
}
url=$(uri_of "$game")
e2e_start_display 1024x768
for way in "gio open" "xdg-open" "Dolphin's service menu" "Dolphin's older service menu" \
  "the Nemo 4 action" "the Nemo 5 and 6 action" "a file:// URI"; do
  printf '1\r\na.kel\r\n' >"$game/kel.ini"
  # The pointer off the window (a move to where it is would never end).
  xdotool mousemove --sync 5 5
  out=$E2E_TMP/launched.out
  # xdg-utils' opener waits for the program it starts.
  case $way in
    "gio open") gio open "$game/kel.ini" ;;
    xdg-open) xdg-open "$game/kel.ini" ;;
    "Dolphin's service menu") e2e_run_exec_line "$(e2e_key_of "$service_menu" "Desktop Action OpenGameFolder" Exec)" %f "$game" ;;
    *older*) e2e_run_exec_line "$(e2e_key_of "$old_service_menu" "Desktop Action OpenGameFolder" Exec)" %f "$game" ;;
    *"Nemo 4"*) e2e_run_nemo_action "$nemo_action" "$game" 4 ;;
    *Nemo*) e2e_run_nemo_action "$nemo_action" "$game" 5 ;;
    *URI) kelini-open "$url" ;;
  esac >"$out" 2>&1 &
  E2E_PIDS+=($!)
  main=$(e2e_wait_window "Kel Ini Manager") || e2e_fail "$way: what the launch printed: $(cat "$out")"
  pid=$(xdotool getwindowpid "$main")
  E2E_PIDS+=("$pid")

  [ "/proc/$pid/exe" -ef "$prefix/bin/kelini" ] || e2e_fail "$way: the window is not the installed program's"
  cwd=$(readlink "/proc/$pid/cwd")
  [ "$cwd" = "$game" ] || e2e_fail "$way: the program runs in '$cwd'"
  class=$(xprop -id "$main" WM_CLASS)
  wm_class=$(e2e_key_of "$entry" "Desktop Entry" StartupWMClass)
  [ "$class" = "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ] ||
    e2e_fail "$class, the entry says $wm_class"
  icon=$(e2e_key_of "$entry" "Desktop Entry" Icon)
  [ -f "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ] || e2e_fail "no icon $icon installed"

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
    e2e_fail "$way: kel.ini is $(od -An -c "$game/kel.ini" | tr -s ' ')"
  e2e_log "$way: the program ran in the game folder and saved its list there"
done
