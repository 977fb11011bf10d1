#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tarball's install.sh, run as a player runs it, in a private home:
# installed into ~/.local (of an empty home, and of homes that already have
# their own desktop entries and MIME types) and into a prefix whose name
# holds spaces, quotes and $. Each install makes the desktop offer the program for
# kel.ini and leaves the default programs of folders and text files as they
# were; its desktop entry, Dolphin service menu and Nemo action start the
# installed launcher with the given game folder; --uninstall leaves the home
# byte for byte as it was. The program is a stand-in that writes down the
# folder it was started in, so no display is needed. Last, on a system that
# lacks a library the program links, install.sh refuses and installs nothing.
# install_sh_test.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib.sh"
e2e_need desktop-file-validate update-desktop-database update-mime-database gio xdg-mime

build=$1
source_dir=$2
# The tarball's tree: what CPack puts in it.
tarball=$E2E_TMP/kelini-linux
cmake --install "$build" --prefix "$tarball" >/dev/null
cp "$source_dir/packaging/install.sh" "$build/packaging/README.txt" "$tarball/"
started_in=$E2E_TMP/started-in
printf '#!/bin/sh\npwd >"%s"\n' "$started_in" >"$tarball/bin/kelini"

game="$E2E_TMP/My Games/ZRK3 \$HOME \"1\" 'x' & ; é"
mkdir -p "$game"
printf '0\r\n' >"$game/kel.ini"  # an empty file would be of no type but its emptiness
export HOME=$E2E_TMP/home XDG_CONFIG_DIRS=$E2E_TMP/config-dirs
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
  GNOME_DESKTOP_SESSION_ID

# Every file and folder of the home with its mode and content.
snapshot() {
  (cd "$HOME" && find . -printf '%p %y %m\n' | sort && find . -type f -print0 | sort -z |
    xargs -0r sha256sum)
}
expect_started_in_game() {  # $1: how it was started
  e2e_until 10 "the program to start ($1)" test -s "$started_in"
  [ "$(cat "$started_in")" = "$game" ] || e2e_fail "$1: started in $(cat "$started_in")"
  rm "$started_in"
}

for home in empty lived-in own-types odd-prefix; do
  rm -rf "$HOME"
  mkdir -p "$HOME"
  prefix=$HOME/.local
  args=()
  case $home in
    lived-in | own-types)
      # A file manager of the user's own, and a MIME type with its caches:
      # one of the text/ media as kel.ini's, or (own-types) of another,
      # whose database has no text/ folder until the install's update.
      mkdir -p "$prefix/share/applications" "$prefix/share/mime/packages" "$prefix/bin"
      printf '[Desktop Entry]\nType=Application\nName=Files\nExec=true %%f\nMimeType=inode/directory;\n' \
        >"$prefix/share/applications/files.desktop"
      update-desktop-database "$prefix/share/applications"
      media=text
      [ "$home" = own-types ] && media=application
      printf '<?xml version="1.0"?>\n<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">\n<mime-type type="%s/x-notes"><sub-class-of type="text/plain"/><glob pattern="*.notes"/></mime-type>\n</mime-info>\n' \
        "$media" >"$prefix/share/mime/packages/notes.xml"
      update-mime-database "$prefix/share/mime"
      ;;
    odd-prefix)
      prefix="$HOME/Game Tools \$PATH 'a' \"b\" \`c\` ü"
      args=("$prefix")
      ;;
  esac
  export XDG_DATA_DIRS=$prefix/share:/usr/share
  before=$(snapshot)
  defaults_before=$(e2e_folder_and_text_defaults)

  said=$(bash "$tarball/install.sh" "${args[@]}" 2>&1) || e2e_fail "$home: install.sh: $said"
  [ "$(e2e_folder_and_text_defaults)" = "$defaults_before" ] ||
    e2e_fail "$home: install.sh changed the defaults from $defaults_before to $(e2e_folder_and_text_defaults)"
  # (xdg-utils split the data folders' list at spaces too.)
  [ "$(gio mime text/x-zrk3-kel-ini | sed -n '1s/.*: //p')" = kelini.desktop ] &&
    { [ "$home" = odd-prefix ] || [ "$(xdg-mime query default text/x-zrk3-kel-ini)" = kelini.desktop ]; } ||
    e2e_fail "$home: the entry is not the default for kel.ini"
  [ "$(gio info -a standard::content-type "$game/kel.ini" | sed -n 's/^ *standard::content-type: //p')" \
    = text/x-zrk3-kel-ini ] || e2e_fail "$home: kel.ini has no type of its own"
  # Nothing was written outside the prefix.
  outside=$(diff <(grep -vF "./${prefix#"$HOME/"}" <<<"$before") \
    <(snapshot | grep -vF "./${prefix#"$HOME/"}")) || e2e_fail "$home: written outside the prefix: $outside"
  menu=$prefix/share/kio/servicemenus/kelini.desktop
  [ -x "$menu" ] || e2e_fail "$home: the service menu is not executable, which Dolphin wants in a home"
  for file in "$prefix/share/applications/kelini.desktop" "$menu"; do
    said=$(desktop-file-validate "$file" 2>&1) && [ -z "$said" ] || e2e_fail "$home: $said"
  done

  # Launched as GLib launches the entry (on kel.ini) and as Dolphin and Nemo
  # run their actions (on the folder), with no PATH to find the launcher.
  PATH=/usr/bin:/bin gio launch "$prefix/share/applications/kelini.desktop" "$game/kel.ini"
  expect_started_in_game "the desktop entry"
  PATH=/usr/bin:/bin e2e_run_exec_line "$(e2e_key_of "$menu" "Desktop Action OpenGameFolder" Exec)" %f "$game"
  expect_started_in_game "the service menu"
  old_menu=$prefix/share/kservices5/ServiceMenus/kelini.desktop
  PATH=/usr/bin:/bin e2e_run_exec_line "$(e2e_key_of "$old_menu" "Desktop Action OpenGameFolder" Exec)" %f "$game"
  expect_started_in_game "the older service menu"
  nemo=$prefix/share/nemo/actions/kelini.nemo_action
  for version in 4 5; do
    PATH=/usr/bin:/bin e2e_run_nemo_action "$nemo" "$game" $version
    expect_started_in_game "the Nemo $version action"
  done
  dependency=$(e2e_key_of "$nemo" "Nemo Action" Dependencies)
  [ -x "${dependency%;}" ] || e2e_fail "$home: the Nemo action depends on $dependency"

  said=$(bash "$tarball/install.sh" --uninstall "${args[@]}" 2>&1) || e2e_fail "$home: --uninstall: $said"
  after=$(snapshot)
  [ "$after" = "$before" ] || e2e_fail "$home: --uninstall left $(diff <(echo "$before") <(echo "$after"))"
  [ "$(e2e_folder_and_text_defaults)" = "$defaults_before" ] || e2e_fail "$home: --uninstall changed the defaults"
  e2e_log "$home: installed into $prefix, started in the game folder three ways, removed without a trace"
done

# On a system without SDL 2 the program cannot start: install.sh says which
# package brings the library, installs nothing and fails. The stand-in here
# is the real program whose link asks for an SDL 2 that no system has.
rm -rf "$HOME" && mkdir -p "$HOME"
cp "$build/kelini" "$tarball/bin/kelini"
perl -pi -e 's/libSDL2-2\.0\.so\.0\0/libSDL2-2.0.so.9\0/' "$tarball/bin/kelini"
ldd "$tarball/bin/kelini" | grep -q 'libSDL2-2.0.so.9 => not found' || e2e_fail "the stand-in still finds its SDL"
before=$(snapshot)
if said=$(bash "$tarball/install.sh" 2>&1); then e2e_fail "install.sh succeeded without SDL 2: $said"; fi
[[ $said == *"libSDL2-2.0.so.9: install libsdl2-2.0-0 | SDL2 | sdl2 | libSDL2-2_0-0"* ]] ||
  e2e_fail "install.sh without SDL 2 said: $said"
[ "$(snapshot)" = "$before" ] || e2e_fail "install.sh without SDL 2 wrote into the home"
e2e_log "without SDL 2: refused, naming its packages, nothing written"

