#!/bin/bash
# SPDX-License-Identifier: MIT
# Installs Kel Ini Manager from this unpacked folder for one user, or takes
# it back:
#   ./install.sh [PREFIX]              into PREFIX, by default ~/.local
#   ./install.sh --uninstall [PREFIX]  removes what an install there put
# Copies bin/ and share/ into PREFIX, points the desktop entry and the file
# managers' actions at the installed launcher, and updates the desktop's
# caches inside PREFIX where their tools exist. Writes nothing outside
# PREFIX. What it installed and created is listed in
# PREFIX/share/kelini/installed, which --uninstall follows.
set -euo pipefail

usage() {
  echo "usage: ./install.sh [--uninstall] [PREFIX]   (PREFIX: ~/.local unless given)" >&2
  exit 2
}
say() { printf '%s\n' "$*"; }

uninstall=false
case ${1-} in
  --uninstall) uninstall=true; shift ;;
  -h | --help) usage ;;
  -*) usage ;;
esac
[ $# -le 1 ] || usage
prefix=${1:-${HOME:?}/.local}
case $prefix in /*) ;; *) prefix=$PWD/$prefix ;; esac
prefix=${prefix%/}
# Characters that no launcher line could carry through every desktop's
# parser stay out of the prefix.
case $prefix in
  *[[:cntrl:]%\;\\]*) say "install.sh: the prefix may not hold a control character, %, ; or \\: $prefix" >&2; exit 2 ;;
esac

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
manifest=$prefix/share/kelini/installed
applications=$prefix/share/applications
mime=$prefix/share/mime
hicolor=$prefix/share/icons/hicolor

# The install's record: "dir P" for each folder it made, "cache P" for each
# desktop cache that was not there before it, "mime-folder P" for each
# folder of a MIME database that was, "file P" for each file.
record=()
[ -f "$manifest" ] && mapfile -t record <"$manifest"
# (A loop, not printf | grep -q: under pipefail grep's early exit can end
# printf by SIGPIPE and turn a match into a failure.)
recorded() {
  local entry
  for entry in "${record[@]}"; do [ "$entry" = "$1" ] && return 0; done
  return 1
}

# Updates the desktop's caches in PREFIX whose tools exist ($1: install or
# uninstall). After an uninstall, a cache the install brought where there was
# none is removed, with whatever it was made of.
refresh_caches() {
  if [ -n "$(find "$mime/packages" -maxdepth 1 -name '*.xml' 2>/dev/null)" ]; then
    if command -v update-mime-database >/dev/null; then update-mime-database "$mime"; fi
  elif [ "$1" = uninstall ] && [ -d "$mime" ] && recorded 'cache share/mime'; then
    find "$mime" -mindepth 1 -maxdepth 1 ! -name packages -exec rm -rf {} +
  fi
  # In a MIME database of the home's own, the folder of the type's media
  # (text/) that the install's update made and the uninstall's emptied.
  if [ "$1" = uninstall ] && [ -d "$mime" ] && ! recorded 'cache share/mime'; then
    local folder
    for folder in "$mime"/*/; do
      folder=${folder%/}
      recorded "mime-folder ${folder#"$prefix/"}" || rmdir -- "$folder" 2>/dev/null || true
    done
  fi
  if [ "$1" = uninstall ] && recorded 'cache share/applications/mimeinfo.cache'; then
    rm -f -- "$applications/mimeinfo.cache"
  elif [ -d "$applications" ] && command -v update-desktop-database >/dev/null; then
    update-desktop-database "$applications"
  fi
  if [ -f "$hicolor/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
    gtk-update-icon-cache -q -f -t "$hicolor" || true
  fi
}

if $uninstall; then
  [ ${#record[@]} -gt 0 ] || { say "install.sh: nothing installed in $prefix (no $manifest)" >&2; exit 1; }
  for entry in "${record[@]}"; do
    case $entry in file\ *) rm -f -- "$prefix/${entry#file }" ;; esac
  done
  rm -f -- "$manifest"
  refresh_caches uninstall
  # The folders the install made, deepest first, as far as they are empty.
  for entry in "${record[@]}"; do
    case $entry in dir\ *) printf '%s\n' "${entry#dir }" ;; esac
  done | sort -r | while IFS= read -r path; do
    [ "$path" = . ] && path=
    rmdir -- "$prefix${path:+/$path}" 2>/dev/null || true
  done
  say "Kel Ini Manager removed from $prefix."
  exit 0
fi

[ -x "$here/bin/kelini" ] && [ -x "$here/bin/kelini-open" ] ||
  { say "install.sh: run it from the unpacked folder that holds bin/kelini" >&2; exit 1; }

# The shared libraries the program needs, as the system's loader finds them
# (ldd): where one is missing the program could not start, so nothing is
# installed and the packages that bring them are named. (A program ldd does
# not take for one of this system's is left to the loader.)
package_of() {  # the packages of library $1 on Debian | Fedora | Arch, SteamOS | openSUSE
  case $1 in
    libSDL2-2.0.so.*) echo "libsdl2-2.0-0 | SDL2 | sdl2 | libSDL2-2_0-0" ;;
    libfreetype.so.*) echo "libfreetype6 | freetype | freetype2 | libfreetype6" ;;
    libX11.so.*) echo "libx11-6 | libX11 | libx11 | libX11-6" ;;
    libfontconfig.so.*) echo "libfontconfig1 | fontconfig | fontconfig | libfontconfig1" ;;
    *) echo "the package that holds $1" ;;
  esac
}
if command -v ldd >/dev/null && linked=$(ldd "$here/bin/kelini" 2>/dev/null); then
  missing=$(sed -n 's/^[[:space:]]*\([^[:space:]]*\) => not found.*/\1/p' <<<"$linked")
  if [ -n "$missing" ]; then
    say "install.sh: Kel Ini Manager cannot start here: the system lacks these libraries." >&2
    while IFS= read -r library; do say "  $library: install $(package_of "$library")" >&2; done <<<"$missing"
    say "(the package names on Debian, Ubuntu, Linux Mint | Fedora | Arch, SteamOS | openSUSE)" >&2
    say "Nothing was installed." >&2
    exit 1
  fi
fi

# The launcher's path as each format's Exec line reads it: a desktop entry
# (also Dolphin's service menus) quotes by its own rules, Nemo as a shell.
launcher=$prefix/bin/kelini-open
if [[ $launcher =~ ^[A-Za-z0-9/._+@,:=~-]+$ ]]; then
  desktop_exec=$launcher shell_exec=$launcher
else
  quoted=${launcher//\"/\\\"}
  quoted=${quoted//\`/\\\`}
  quoted=${quoted//\$/\\\$}
  desktop_exec=\"${quoted//\\/\\\\}\"
  quoted=${launcher//\'/\'\\\'\'}
  shell_exec="'${quoted//\\/\\\\}'"
fi
# Prints file $1 with its launcher lines pointing at the installed launcher.
point_at_launcher() {
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    case $line in
      Exec=kelini-open\ *)
        case $1 in
          *.nemo_action) line="Exec=$shell_exec ${line#Exec=kelini-open }" ;;
          *) line="Exec=$desktop_exec ${line#Exec=kelini-open }" ;;
        esac ;;
      TryExec=kelini-open) line="TryExec=$launcher" ;;
      Dependencies=kelini-open\;) line="Dependencies=$launcher;" ;;
    esac
    printf '%s\n' "$line"
  done <"$1"
}

# An install over an earlier one keeps the earlier record of what was there
# before either.
if [ ${#record[@]} -eq 0 ]; then
  [ -d "$prefix" ] || record+=("dir .")
  [ -f "$mime/mime.cache" ] || record+=("cache share/mime")
  if [ -d "$mime" ]; then
    while IFS= read -r -d '' folder; do record+=("mime-folder ${folder#"$prefix/"}"); done < \
      <(find "$mime" -mindepth 1 -maxdepth 1 -type d -print0 | sort -z)
  fi
  [ -f "$applications/mimeinfo.cache" ] || record+=("cache share/applications/mimeinfo.cache")
fi
mkdir -- "$prefix" 2>/dev/null || [ -d "$prefix" ] || { say "install.sh: cannot make $prefix" >&2; exit 1; }
made_dir() {  # makes folder $1 of the prefix and its parents, recording the new ones
  [ -d "$prefix/$1" ] && return
  [ "$1" = "${1%/*}" ] || made_dir "${1%/*}"
  mkdir -- "$prefix/$1"
  record+=("dir $1")
}
made_dir share/kelini
while IFS= read -r -d '' path; do
  path=${path#./}
  made_dir "${path%/*}"
  case $path in
    share/applications/*.desktop | share/kio/servicemenus/*.desktop | \
      share/kservices5/ServiceMenus/*.desktop | share/nemo/actions/*)
      point_at_launcher "$here/$path" >"$prefix/$path" ;;
    *) cp -- "$here/$path" "$prefix/$path" ;;
  esac
  # Dolphin runs service menus in a user's own folders only when executable.
  case $path in
    bin/* | share/kio/servicemenus/* | share/kservices5/ServiceMenus/*) chmod 755 -- "$prefix/$path" ;;
    *) chmod 644 -- "$prefix/$path" ;;
  esac
  recorded "file $path" || record+=("file $path")
done < <(cd -- "$here" && find ./bin ./share -type f -print0 | sort -z)
printf '%s\n' "${record[@]}" >"$manifest"
refresh_caches install

say "Kel Ini Manager installed in $prefix."
data_dirs=:${XDG_DATA_HOME:-$HOME/.local/share}:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}:
[[ $data_dirs == *":$prefix/share:"* || $data_dirs == *":$prefix/share/:"* ]] ||
  say "Note: your desktop does not look into $prefix/share, so the file manager will not offer it there."
[[ :$PATH: == *":$prefix/bin:"* ]] ||
  say "Note: $prefix/bin is not on your PATH: in a terminal, start it as \"$prefix/bin/kelini\" in the game folder."
say "Double-click a game folder's kel.ini, or choose \"Open with Kel Ini Manager\" on the game folder."
