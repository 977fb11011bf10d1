#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Remakes app/start_order.ld, the list of the code sections one start of the
# program runs (1,000 packages, to its end on SIGTERM), which the link puts
# first in the code. Run it after a change to what a start runs:
#   start_order.sh BUILD_DIR     (a Release build, e.g. build-rel)
# It links the program once more with a map of its sections, runs that one
# under callgrind (profile.sh) and writes the script from the two.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
out=$here/../../app/start_order.ld
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ninja -C "$build" kelini >/dev/null
link=$(ninja -C "$build" -t commands kelini | tail -n 1)
# Linked without the list in force, so that the map names every section where
# the compiler put it (a section the list moved is found in no other place).
link=${link/ -Wl,-T,$out / }
link=${link/ -Wl,-T,$(realpath "$out") / }
(cd "$build" && eval "${link/ -o kelini / -o $work/kelini -Wl,-Map=$work/kelini.map }")
bash "$here/profile.sh" "$work/kelini" "$work/start.cg" 1000 10
python3 "$here/start_order.py" "$work/kelini.map" "$work/kelini" "$work"/start.cg* >"$out.new"
mv "$out.new" "$out"
echo "$out: $(grep -c '^    \*' "$out") sections"
