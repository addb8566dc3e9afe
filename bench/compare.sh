#!/bin/sh
# Compares the conversion core with `split -b 15360` + `zip -9 -j` on generated books of 1, 10
# and 100 MB, on all cores and on two (taskset -c 0,1): time and size ratios and peak memory.
# Usage: bench/compare.sh [BUILD_DIR] [fobrent_bench options, e.g. --sizes 1,10 --reps 5]
# BUILD_DIR defaults to build/ beside this folder; it must hold bench/fobrent_bench and
# Fobrent.jar, as `cmake --build` leaves them. Nothing is built here.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
[ $# -gt 0 ] && shift
bench=$build/bench/fobrent_bench
[ -x "$bench" ] || { echo "no $bench: build first (cmake --build $build)" >&2; exit 1; }
for tool in split zip unzip taskset; do
  command -v $tool >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

echo "== all cores =="
"$bench" --compare --template "$build/Fobrent.jar" "$@"
echo
echo "== taskset -c 0,1 =="
taskset -c 0,1 "$bench" --compare --template "$build/Fobrent.jar" "$@"
