#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The plain-text guides as players read and paste from them:
#   the tarball's README.txt (the README's players' part): no command is
#   wrapped, that is no `...` span runs on into the next line (outside code
#   blocks), so that each pastes whole;
#   the zip's README.txt (README-windows.txt): for Windows players only (none
#   of the Linux desktops' words), in lines of at most 72 characters, as
#   Notepad shows them without wrapping; with --crlf (the zip's own copy),
#   every line ended by CR LF; given the README, it explains every box its
#   "When a box says" table lists.
# readme_test.sh [--crlf] PLAYERS_GUIDE WINDOWS_GUIDE [README.md]
source "$(dirname "$0")/lib.sh"

crlf=false
[ "${1-}" = --crlf ] && { crlf=true; shift; }
guide=$1 windows=$2 readme=${3-}

# Lines where a code span opens and does not close, outside ``` blocks.
wrapped=$(awk '/^[[:space:]]*```/ { fenced = !fenced; next }
  !fenced { line = $0; gsub(/``/, "", line); n = gsub(/`/, "", line); if (n % 2) print FILENAME ":" FNR ": " $0 }' \
  "$guide")
[ -z "$wrapped" ] || e2e_fail "commands wrapped over two lines:
$wrapped"

if $crlf; then
  bare=$(LC_ALL=C grep -c $'[^\r]$\|^$' "$windows" || true)
  [ "$bare" -eq 0 ] || e2e_fail "$windows: $bare lines not ended by CR LF"
  [ "$(tail -c 2 "$windows" | od -An -tx1 | tr -d ' ')" = 0d0a ] || e2e_fail "$windows: the last line has no CR LF"
fi
long=$(tr -d '\r' <"$windows" | LC_ALL=C.UTF-8 awk 'length($0) > 72 { print NR ": " length($0) ": " $0 }')
[ -z "$long" ] || e2e_fail "$windows: lines longer than 72 characters:
$long"
linux=$(grep -niE 'linux|debian|ubuntu|dolphin|nemo|thunar|gnome|steam deck|install\.sh|chmod|wine|proton|flatpak|terminal' \
  "$windows" || true)
[ -z "$linux" ] || e2e_fail "$windows: not for Windows players: $linux"

if [ -n "$readme" ]; then
  boxes=$(awk '/^### When a box says/ { table = 1; next } table && /^#/ { exit }
    table && /^\| "/ { split($0, cells, "|"); print cells[2] }' "$readme" | sed 's/^ *//; s/ *$//')
  [ -n "$boxes" ] || e2e_fail "no boxes in the README's table"
  while IFS= read -r box; do
    grep -qF "$box" "$windows" || e2e_fail "$windows does not explain the box $box"
  done <<<"$boxes"
  e2e_log "$(wc -l <<<"$boxes") boxes explained"
fi
e2e_log "no command wrapped in $guide; $windows for Windows, within 72 columns"
