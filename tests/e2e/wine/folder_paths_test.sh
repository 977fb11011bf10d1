#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What Wine makes of a game folder, with the program's own build and save
# (mount_file_probe.exe, no window needed):
#
#   folder_paths_test.sh MOUNT_FILE_PROBE_EXE PREFIX_DIR CASE
#
# Cases:
#   long-folder   a game folder whose Windows path (Z: and the Linux path) is
#                 259 characters: Wine starts the program in C:\windows, where
#                 the build finds no kel.ini ("File not found"); through a
#                 short link to the folder, it is made current and read, also
#                 when started with "wine start /unix LINK/...exe".
#   linked-file   a kel.ini that is a Linux symbolic link, into the folder and
#                 out of it: read through, and a save replaces the link with a
#                 plain kel.ini holding the new list; the target keeps its own.
set -euo pipefail
probe=$(realpath "$1") prefix=$2 case_name=$3
here=$(cd "$(dirname "$0")" && pwd)
run() { timeout 120 "$here/../../testutil/wine_run.sh" "$prefix" "$@" | tr -d '\r'; }
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kelini-wine-paths.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
run >/dev/null  # the prefix, ready

case $case_name in
  long-folder)
    # Z: and the path: 259 characters.
    game=$tmp/game
    while [ $((${#game} + 2)) -lt 259 ]; do game=$game/$(printf 'g%.0s' $(seq $((259 - ${#game} - 3 < 60 ? 259 - ${#game} - 3 : 60)))); done
    [ $((${#game} + 2)) -eq 259 ] || fail "a folder of $((${#game} + 2)) characters"
    mkdir -p "$game"
    printf '1\r\na.kel\r\n' >"$game/kel.ini"
    cp "$probe" "$game/"
    said=$(cd "$game" && run ./mount_file_probe.exe)
    echo "$said"
    grep -qx 'folder C:\\windows' <<<"$said" || fail "started in the long folder itself"
    grep -qx 'box File not found' <<<"$said" || fail "no File not found in C:\\windows"
    ln -s "$game" "$tmp/zrk3"
    said=$(cd "$tmp/zrk3" && run ./mount_file_probe.exe)
    echo "$said"
    grep -qx 'entry a.kel' <<<"$said" || fail "the short link's folder was not read"
    # Started as the players' part says, through the link: its save lands in
    # the game folder (start's program has a console of its own, so the
    # probe's words are not seen here).
    touch "$game/b.kel"
    (cd / && run start /wait /unix "$tmp/zrk3/mount_file_probe.exe" save >/dev/null)
    [ "$(cat "$game/kel.ini")" = "$(printf '2\r\na.kel\r\nb.kel\r\n')" ] ||
      fail "start /unix through the link: kel.ini holds $(od -c "$game/kel.ini")"
    ;;
  linked-file)
    for target in inside outside; do
      game=$tmp/game-$target
      mkdir -p "$game/profiles" "$tmp/elsewhere"
      if [ $target = inside ]; then
        file=$game/profiles/a.ini link=profiles/a.ini
      else
        file=$tmp/elsewhere/a.ini link=$tmp/elsewhere/a.ini
      fi
      printf '1\r\nold.kel\r\n' >"$file"
      ln -s "$link" "$game/kel.ini"
      touch "$game/new.kel"
      said=$(cd "$game" && run "$probe" save)
      echo "$said"
      grep -qx 'entry old.kel' <<<"$said" || fail "$target: the link's list was not read"
      grep -qx 'saved' <<<"$said" || fail "$target: no save"
      [ -f "$game/kel.ini" ] && [ ! -L "$game/kel.ini" ] || fail "$target: kel.ini is still a link"
      [ "$(cat "$game/kel.ini")" = "$(printf '2\r\nold.kel\r\nnew.kel\r\n')" ] ||
        fail "$target: kel.ini holds $(od -c "$game/kel.ini")"
      [ "$(cat "$file")" = "$(printf '1\r\nold.kel\r\n')" ] || fail "$target: the target changed"
    done
    ;;
  *) fail "no case '$case_name'" ;;
esac
echo "PASS $case_name"
