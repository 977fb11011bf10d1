#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Small Debian systems, made with debootstrap from Debian's package registry
# and kept in .cache/systems/NAME for the next run: the oldest Debian the
# release supports builds it, the newest builds and tests it, and fresh
# copies of both install the package. Run as root.
#
#   debian_system.sh make NAME SUITE [PACKAGE...]  makes NAME (minbase) or adds
#                                                  the packages it lacks
#   debian_system.sh run NAME COMMAND...           runs COMMAND inside, with
#                                                  /proc, /dev and this checkout
#                                                  (at the same path) mounted
#   debian_system.sh copy NAME COPY                a copy of NAME to change and
#                                                  throw away
#   debian_system.sh remove NAME                   unmounts and removes NAME
#
# Sourced, it gives the same as functions (system_make, system_mount,
# system_unmount, system_run, system_copy, system_remove) and system_root.
# Whatever is mounted is unmounted again when the command ends, also when it
# fails.
kelini_checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
system_cache=${KELINI_SYSTEMS:-$kelini_checkout/.cache/systems}
system_mirror=${KELINI_DEBIAN_MIRROR:-http://deb.debian.org/debian}

system_root() { echo "$system_cache/$1"; }

# Runs COMMAND... in ROOT without mounting anything (package work).
system_chroot() {
  local root=$1; shift
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive ${SOURCE_DATE_EPOCH:+SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH} \
    chroot "$root" "$@"
}

system_make() {
  local name=$1 suite=$2 root
  shift 2
  root=$(system_root "$name")
  if [ ! -e "$root/.kelini-system" ]; then
    rm -rf "$root" "$root.partial"
    mkdir -p "$system_cache"
    echo "== system $name: debootstrap $suite"
    debootstrap --variant=minbase "$suite" "$root.partial" "$system_mirror" \
      >"$system_cache/$name.log" 2>&1 ||
      { tail -n 20 "$system_cache/$name.log" >&2; return 1; }
    echo "$suite" >"$root.partial/.kelini-system"
    mv "$root.partial" "$root"
  fi
  [ $# -eq 0 ] && return 0
  local missing=() package
  for package in "$@"; do
    system_chroot "$root" dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
      grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "== system $name: installing ${missing[*]}"
  system_mount "$name"
  system_chroot "$root" apt-get update -q >/dev/null &&
    system_chroot "$root" apt-get install -y -q --no-install-recommends "${missing[@]}" \
      >>"$system_cache/$name.log" 2>&1
  local status=$?
  system_unmount "$name"
  [ $status -eq 0 ] || { tail -n 20 "$system_cache/$name.log" >&2; return 1; }
}

# The mounts of NAME, in mounting order: /proc, /dev, /dev/shm, the checkout,
# then each folder in KELINI_SYSTEM_BINDS (at the same path).
system_mount_points() {
  local root
  root=$(system_root "$1")
  echo "$root/proc" "$root/dev" "$root/dev/shm" "$root$kelini_checkout"
  local bind
  for bind in ${KELINI_SYSTEM_BINDS:-}; do echo "$root$bind"; done
}

system_mount() {
  local name=$1 root bind
  root=$(system_root "$name")
  system_unmount "$name"  # what an earlier run killed hard left mounted
  mount -t proc proc "$root/proc" &&
    mount --bind /dev "$root/dev" &&
    mount -t tmpfs -o mode=1777 shm "$root/dev/shm" &&
    mkdir -p "$root$kelini_checkout" &&
    mount --bind "$kelini_checkout" "$root$kelini_checkout" || { system_unmount "$name"; return 1; }
  for bind in ${KELINI_SYSTEM_BINDS:-}; do
    mkdir -p "$root$bind" && mount --bind "$bind" "$root$bind" ||
      { system_unmount "$name"; return 1; }
  done
  # Names resolve inside as outside (apt needs Debian's registry).
  cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
}

system_unmount() {
  local points point i
  read -r -a points <<<"$(system_mount_points "$1" | tr '\n' ' ')"
  for ((i = ${#points[@]} - 1; i >= 0; i--)); do
    point=${points[i]}
    mountpoint -q "$point" 2>/dev/null && { umount "$point" || umount -l "$point"; }
  done
  return 0
}

# Runs COMMAND... in NAME as root, in the current folder when it is inside
# the checkout or a bound folder, else in /.
system_run() {
  local name=$1 root status
  shift
  root=$(system_root "$name")
  # One run at a time in a system: each mounts and unmounts the same places.
  local lock
  exec {lock}>"$root.lock"
  flock "$lock"
  system_mount "$name" || { exec {lock}>&-; return 1; }
  local here=/
  [ -d "$root$PWD" ] && here=$PWD
  system_chroot "$root" sh -c 'cd "$1" && shift && exec "$@"' sh "$here" "$@"
  status=$?
  system_unmount "$name"
  exec {lock}>&-
  return $status
}

system_copy() {
  local from to
  from=$(system_root "$1")
  to=$(system_root "$2")
  system_remove "$2"
  cp -a --reflink=auto "$from" "$to"
}

system_remove() {
  local root
  root=$(system_root "$1")
  [ -e "$root" ] || return 0
  system_unmount "$1"
  # Never remove through a mount that is still there.
  if findmnt -rn -o TARGET | grep -q "^$root/"; then
    echo "$root still has mounts; not removed" >&2
    return 1
  fi
  rm -rf "$root" "$root.lock"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  command=${1:-}
  shift || true
  case $command in
    make | run | copy | remove)
      system_name=${1:-}
      trap 'system_unmount "$system_name"' EXIT
      trap 'exit 129' HUP
      trap 'exit 130' INT
      trap 'exit 143' TERM
      "system_$command" "$@"
      ;;
    *)
      sed -n '3,16p' "$0" | sed 's/^# \{0,1\}//' >&2
      exit 2
      ;;
  esac
fi
