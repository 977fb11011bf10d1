#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the mount file fuzzer with clang 14 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs it for a bounded time.
# Usage: scripts/fuzz.sh [seconds]   (default 60). Exits non-zero on a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
build=$root/build-fuzz

cmake -G Ninja -S . -B "$build" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DKELINI_FUZZ=ON -DKELINI_SANITIZE=ON -DKELINI_TESTS=OFF >/dev/null
cmake --build "$build" --target mount_file_fuzzer

corpus=$build/corpus/mount_file
mkdir -p "$corpus"
printf '2\r\na.kel\r\nb.kel\r\n' >"$corpus/two-names"
printf '\xef\xbb\xbf3\r\r\nA\x1aB\r\n' >"$corpus/mark-and-bom"
printf '1\nlf only\n' >"$corpus/lf-only"

# The fuzzer works in a folder of its own; saves fsync, so a memory-backed
# one keeps the runs fast.
parent=${TMPDIR:-/tmp}
[ -w /dev/shm ] && parent=/dev/shm
scratch=$(mktemp -d "$parent/kelini-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
TMPDIR=$scratch "$build/fuzz/mount_file_fuzzer" -max_total_time="$seconds" -max_len=4096 \
  -timeout=10 -print_final_stats=1 -artifact_prefix="$build/" "$corpus"
