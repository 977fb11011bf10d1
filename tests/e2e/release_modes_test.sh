#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Linux release files' entries as scripts/release_linux.sh makes them,
# whatever umask it was started under (scripts/test.sh starts it under 077):
# every folder rwxr-xr-x, every file rw-r--r-- or rwxr-xr-x, owned by
# root:root, all with one time stamp, SOURCE_DATE_EPOCH's.
# release_modes_test.sh PACKAGES_DIR SOURCE_DATE_EPOCH
source "$(dirname "$0")/lib.sh"

packages=$1
stamp=$(TZ=UTC date -d "@$2" '+%Y-%m-%d %H:%M')
for file in "$packages"/*.deb "$packages"/*.tar.gz; do
  [ -f "$file" ] || e2e_fail "no release file in $packages"
  case $file in
    *.deb) listing=$(TZ=UTC dpkg-deb -c "$file") ;;
    *) listing=$(TZ=UTC tar -tvzf "$file") ;;
  esac
  wrong=$(awk -v stamp="$stamp" '
    !($1 ~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x)$/ && ($2 == "root/root" || $2 == "0/0") && $4 " " $5 == stamp)' \
    <<<"$listing" | sed 's/^\([^ ]* [^ ]*\).*  *\([^ ]*\)$/\1 \2/' | awk 'NR <= 5' | tr '\n' ';' )
  [ -z "$wrong" ] || e2e_fail "$(basename "$file"): entries with other modes, owners or times (want $stamp): $wrong"
  e2e_log "$(basename "$file"): $(wc -l <<<"$listing") entries, rwxr-xr-x/rw-r--r--, root:root, $stamp"
done
