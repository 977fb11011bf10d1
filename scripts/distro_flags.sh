# SPDX-License-Identifier: MIT
# Sourced by test.sh and release.sh: sets the array distro_flags to the CMake
# arguments of a build as a distribution makes it: Debian's compiler and
# linker flags with every hardening feature, and -D_FORTIFY_SOURCE=3 as
# Ubuntu's compiler sets it. Needs dpkg-buildflags (dpkg-dev).
distro_flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
distro_cppflags="$(distro_flag CPPFLAGS) -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3"
distro_flags=(
  -DCMAKE_BUILD_TYPE=None
  -DCMAKE_C_FLAGS="$(distro_flag CFLAGS) $distro_cppflags"
  -DCMAKE_CXX_FLAGS="$(distro_flag CXXFLAGS) $distro_cppflags"
  -DCMAKE_EXE_LINKER_FLAGS="$(distro_flag LDFLAGS)"
)
unset -f distro_flag
unset distro_cppflags
