#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the project needs on Debian 12, once: `setup.sh run` for
# building and running the program, `setup.sh test` for every test as well,
# `setup.sh release` for making the release files (scripts/release.sh).
# `setup.sh systems` makes the Debian systems that test.sh builds and tests
# in (`setup.sh release-system` only the one the release is built in,
# `setup.sh release-checks` the two whose validators release.sh runs); they
# are kept in .cache/systems/ (scripts/debian_system.sh).
# Idempotent: packages already present are not asked for again.
set -euo pipefail

what=${1:-test}

# What each kept Debian system holds beyond debootstrap's minbase: the
# release's build (Debian 11), the build of every test that needs no display
# (Debian 13), and the bare systems the package is installed in (11, 12, 13).
system_build_packages=(g++ cmake ninja-build pkg-config libsdl2-dev libfreetype-dev
  libfontconfig-dev libdbus-1-dev dpkg-dev file)
system_test_packages=(libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation
  fonts-dejavu-core fonts-droid-fallback locales)
# The validators of the oldest and the newest Debian the release supports,
# which release.sh runs on its package beside this machine's.
system_check_packages=(lintian appstream desktop-file-utils man-db)
make_check_systems() {
  bash "$(dirname "$0")/setup.sh" debootstrap
  local system=scripts/debian_system.sh pids=() status=0 pid
  cd "$(dirname "$0")/.."
  bash $system make bullseye-check bullseye "${system_check_packages[@]}" & pids+=($!)
  bash $system make trixie-check trixie "${system_check_packages[@]}" & pids+=($!)
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  return $status
}
make_systems() {
  bash "$(dirname "$0")/setup.sh" debootstrap
  local system=scripts/debian_system.sh
  cd "$(dirname "$0")/.."
  bash $system make bullseye-build bullseye "${system_build_packages[@]}"
  [ "$1" = release ] && return
  local pids=() status=0 pid
  bash $system make trixie-build trixie "${system_build_packages[@]}" "${system_test_packages[@]}" &
  pids+=($!)
  bash $system make bullseye bullseye & pids+=($!)
  bash $system make bookworm bookworm & pids+=($!)
  bash $system make trixie trixie & pids+=($!)
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  [ $status -eq 0 ] || return 1
  # The sort tests run in a Russian locale too.
  local root
  root=$(bash -c "source $system && system_root trixie-build")
  if ! grep -q '^ru_RU.UTF-8' "$root/etc/locale.gen"; then
    sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' "$root/etc/locale.gen"
    chroot "$root" locale-gen >/dev/null
  fi
}
case $what in
  release-system) make_systems release; exit ;;
  release-checks) make_check_systems; exit ;;
  systems) make_systems all; exit ;;
esac
run_packages=(cmake ninja-build g++ pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev libdbus-1-dev
  fonts-dejavu-core fonts-liberation xvfb openbox x11-utils xdotool wmctrl imagemagick)
# The kill tests make ext4, XFS, btrfs, NTFS (ntfs-3g) and exFAT (exfat-fuse)
# file systems on loop images when run as root.
test_packages=(dpkg-dev libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xauth
  mingw-w64 wine wine64 valgrind x11-xserver-utils fonts-droid-fallback locales
  desktop-file-utils appstream man-db libglib2.0-bin shared-mime-info xdg-utils libfile-mimeinfo-perl
  debootstrap acl e2fsprogs xfsprogs btrfs-progs ntfs-3g exfatprogs exfat-fuse libfuse3-dev fuse3 python3
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi)
release_packages=(dpkg-dev file lintian desktop-file-utils appstream man-db libgtest-dev mingw-w64
  debootstrap)

packages=("${run_packages[@]}")
[ "$what" = test ] && packages+=("${test_packages[@]}")
[ "$what" = release ] && packages+=("${release_packages[@]}")
[ "$what" = debootstrap ] && packages=(debootstrap)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The Windows tests show names in a Cyrillic code page and match them in the
# Japanese and Chinese ones, which Wine takes from the ru_RU.UTF-8,
# ja_JP.UTF-8 and zh_CN.UTF-8 locales; Wine names such files only where they
# exist.
test_locales=(ru_RU ja_JP zh_CN)
need_locale=false
for l in "${test_locales[@]}"; do
  if [ "$what" = test ] && ! locale -a 2>/dev/null | grep -qx "$l.utf8"; then need_locale=true; fi
done
[ ${#missing[@]} -eq 0 ] && ! $need_locale && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi
if $need_locale; then
  for l in "${test_locales[@]}"; do $sudo sed -i "s/^# *\\($l.UTF-8 UTF-8\\)/\\1/" /etc/locale.gen; done
  $sudo locale-gen
fi
