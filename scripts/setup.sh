#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the project needs on Debian 12, once: `setup.sh run` for
# building and running the program, `setup.sh test` for every test as well,
# `setup.sh release` for making the release files (scripts/release.sh).
# Idempotent: packages already present are not asked for again.
set -euo pipefail

what=${1:-test}
run_packages=(cmake ninja-build g++ pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev
  fonts-dejavu-core fonts-liberation xvfb openbox x11-utils xdotool wmctrl imagemagick)
test_packages=(dpkg-dev libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xauth
  mingw-w64 wine wine64 valgrind x11-xserver-utils fonts-droid-fallback locales
  desktop-file-utils appstream man-db libglib2.0-bin shared-mime-info xdg-utils libfile-mimeinfo-perl)
release_packages=(dpkg-dev file lintian desktop-file-utils appstream man-db libgtest-dev mingw-w64)

packages=("${run_packages[@]}")
[ "$what" = test ] && packages+=("${test_packages[@]}")
[ "$what" = release ] && packages+=("${release_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The Windows tests show names in a Cyrillic code page, which Wine takes
# from the ru_RU.UTF-8 locale; Wine names such files only where it exists.
need_locale=false
[ "$what" = test ] && ! locale -a 2>/dev/null | grep -qx 'ru_RU.utf8' && need_locale=true
[ ${#missing[@]} -eq 0 ] && ! $need_locale && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi
if $need_locale; then
  $sudo sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  $sudo locale-gen
fi
