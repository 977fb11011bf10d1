#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the mount file fuzzer with clang 14 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs it for a bounded time.
# Inputs reach 12 KB, so that names longer than 4,096 bytes come up.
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
  -DKELINI_FUZZ=ON -DKELINI_SANITIZE=ON -DKELINI_TESTS=OFF -DKELINI_WERROR=ON >/dev/null
cmake --build "$build" --target mount_file_fuzzer

corpus=$build/corpus/mount_file
mkdir -p "$corpus"
# Each input: two bytes of settings (ticks, a fault), the mount file, then
# after the last '/' the folder's package names, NUL-separated.
printf '\x00\x00''2\r\na.kel\r\nb.kel\r\n' >"$corpus/two-names"
printf '\x00\x00''\xef\xbb\xbf3\r\r\nA\x1aB\r\n' >"$corpus/mark-and-bom"
printf '\x00\x00''1\nlf only\n' >"$corpus/lf-only"
printf '\xfc\x00''1\r\nb.kel\r\n/car\rriage\0eof\x1amark\0B\0plain' >"$corpus/folder-names"
printf '\x02\x03''1\r\n%05000d\r\n/%0200d' 7 7 >"$corpus/long-name-failing-write"
printf '\x01\x02''3\r\na\r\nb\r\nc\r\n/' >"$corpus/failing-read"
printf '\x03\x00''0\r\n/x' >"$corpus/failing-commit"

# The fuzzer works in a folder of its own; saves fsync, so a memory-backed
# one keeps the runs fast.
parent=${TMPDIR:-/tmp}
[ -w /dev/shm ] && parent=/dev/shm
scratch=$(mktemp -d "$parent/kelini-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
TMPDIR=$scratch "$build/fuzz/mount_file_fuzzer" -max_total_time="$seconds" -max_len=12288 \
  -timeout=10 -print_final_stats=1 -artifact_prefix="$build/" "$corpus"
