#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the tests need, builds, and runs every test: the unit, window
# and end-to-end tests, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, a build of the program with a distribution's
# compiler flags, the mount file fuzzer for a bounded time, the Windows
# build under Wine, and on Debian systems kept in .cache/systems/: the build
# of every test that needs no display in Debian 13 (build-trixie/), the
# release package built in Debian 11 (build-release/), installed in Debian 11,
# 12 and 13 and run there through the end-to-end tests. Every build but the
# release package's treats warnings as errors. Here every test must run: a
# test that would skip for want of a program or a font (as in a packager's
# bare build system) fails instead (KELINI_REQUIRE_ALL_TESTS), and any test
# CTest still reports skipped counts as failed too. Ends with one line
# "N passed, N failed, N skipped".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
export KELINI_REQUIRE_ALL_TESTS=1

bash scripts/setup.sh test || exit 1
# The Debian systems are fetched (or checked) while the first build
# compiles; every test runs after, on a machine they no longer load.
systems_log=$(mktemp)
bash scripts/setup.sh systems >"$systems_log" 2>&1 &
systems_pid=$!
systems_made=""
wait_for_systems() {
  [ -n "$systems_made" ] && return
  if wait "$systems_pid"; then systems_made=yes; else systems_made=no; fi
  echo "== Debian 11, 12 and 13 systems (.cache/systems/)"
  cat "$systems_log"
  rm -f "$systems_log"
}

passed=0
failed=0
skipped=0
# Adds the counts of the last CTest summary in log $1. A run that ended
# badly ($2 non-zero) without a failing test in it counts as one failure.
# CTest counts a skipped test among the passed ones and lists it as
# "(Skipped)": here it is counted apart, and as a failure.
add_counts() {
  local log=$1 status=$2 line total bad=0 skips
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    skips=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log")
    passed=$((passed + total - bad - skips))
    failed=$((failed + bad + skips))
    skipped=$((skipped + skips))
    [ "$skips" -eq 0 ] || echo "FAILED: $skips tests skipped, which must run here"
  fi
  if [ "$status" -ne 0 ] && [ "$bad" -eq 0 ]; then failed=$((failed + 1)); fi
}
# Runs ctest in build folder $1 with the rest as arguments.
run_ctest() {
  local dir=$1; shift
  local log
  log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") 2>&1 | tee "$log"
  add_counts "$log" "${PIPESTATUS[0]}"
  rm -f "$log"
}
# Counts a step that is not a ctest run: $1 its name, the rest the command.
run_step() {
  local name=$1; shift
  echo "== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
# The Windows build, whose tests run under Wine and count one by one.
run_windows() {
  echo "== Windows build under Wine (build-win/)"
  local log
  log=$(mktemp)
  bash scripts/windows.sh 2>&1 | tee "$log"
  add_counts "$log" "${PIPESTATUS[0]}"
  rm -f "$log"
}
build() {  # build folder, cmake arguments...
  local dir=$1; shift
  cmake -G Ninja -S "$root" -B "$dir" -DKELINI_WERROR=ON "$@" >/dev/null && cmake --build "$dir" -j "$jobs"
}
# The program as a packager builds it (scripts/distro_flags.sh); no test
# library is looked for.
distro_build() {
  source scripts/distro_flags.sh
  build build-distro "${distro_flags[@]}" -DKELINI_TESTS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
}

echo "== Build and test (build/)"
if build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELINI_TESTS=ON; then
  wait_for_systems
  run_ctest build
else
  failed=$((failed + 1)); echo "FAILED: build"
fi

echo "== Build and test under the sanitizers (build-asan/)"
if build build-asan -DCMAKE_BUILD_TYPE=Debug -DKELINI_SANITIZE=ON; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan -LE bench
else
  failed=$((failed + 1)); echo "FAILED: sanitizer build"
fi

run_step "build with a distribution's flags (build-distro/)" distro_build

[ -x scripts/fuzz.sh ] && run_step "mount file fuzzer" bash scripts/fuzz.sh 60
run_windows

wait_for_systems
if [ "$systems_made" = yes ]; then
  # Debian 13 (GCC 14, CMake 3.31, SDL 2.32, FreeType 2.13): every test that
  # needs no display, in the project's own build.
  echo "== Build and test in Debian 13 (build-trixie/)"
  log=$(mktemp)
  bash scripts/debian_system.sh run trixie-build bash -c '
    cmake -G Ninja -S . -B build-trixie -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELINI_WERROR=ON \
      >/dev/null && cmake --build build-trixie -j "$1" && cd build-trixie &&
      ctest --output-on-failure -j "$1" -LE e2e -E startup_bench' sh "$jobs" 2>&1 | tee "$log"
  add_counts "$log" "${PIPESTATUS[0]}"
  rm -f "$log"
  if run_step "the release package, built in Debian 11 (build-release/)" \
    bash scripts/release_linux.sh build-release; then
    echo "== The package installed in Debian 11, 12 and 13, and run there"
    log=$(mktemp)
    bash tests/e2e/systems_test.sh build-release/packages/*.deb build bullseye bookworm trixie 2>&1 |
      tee "$log"
    add_counts "$log" "${PIPESTATUS[0]}"
    rm -f "$log"
  fi
else
  failed=$((failed + 1)); echo "FAILED: making the Debian systems"
fi

echo
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
