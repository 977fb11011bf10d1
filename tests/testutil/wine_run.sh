#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine in a prefix of its own, preparing the
# prefix on first use (once, even when many tests start together):
#   run.sh PREFIX_DIR PROGRAM.exe [ARGS...]
#   run.sh PREFIX_DIR              (only prepares the prefix)
# Exits with the program's exit code. A crash ends the run at once: Wine's
# crash dialog is switched off, so nothing waits for a click.
set -euo pipefail
prefix=$1; shift

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || wine=$(command -v wine)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/.kelini-ready" ]; then
    timeout 180 "$wine" wineboot -i >/dev/null 2>&1 || true
    timeout 60 "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD \
      /d 0 /f >/dev/null 2>&1 || { echo "run.sh: cannot switch off the crash dialog" >&2; exit 1; }
    timeout 60 "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
      /v Auto /t REG_SZ /d 1 /f >/dev/null 2>&1 || { echo "run.sh: cannot set AeDebug" >&2; exit 1; }
    "$(dirname "$wine")/wineserver" -w 2>/dev/null || wineserver -w 2>/dev/null || true
    touch "$prefix/.kelini-ready"
  fi
) 9>"$prefix.lock"

[ $# -eq 0 ] && exit 0
exec "$wine" "$@"
