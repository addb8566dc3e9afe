#!/bin/sh
# Compares whole conversions with the limit (bench/limit.cpp: the same jar, deflated on every
# core and written as the pieces come) and with `split -b 15360` + `zip -9 -j`, side by side in
# one run, on generated and Windows-1251 books of 1, 10 and 100 MB, on all cores and on 8, 4
# and 2 of them (taskset), so the scaling shows in one table; every time is set against the
# limit's on the same cores.
# Usage: [CORES="15 8 2"] [FIRST_CORE=0] bench/compare.sh [BUILD_DIR] [fobrent_bench options,
#        e.g. --sizes 1,10 --reps 5 --old OLD_BUILD/bench/fobrent_bench]
# FIRST_CORE moves the cores up (FIRST_CORE=7 CORES=8: cores 7-14), off those others work on.
# BUILD_DIR defaults to build/ beside this folder; it must hold bench/fobrent_bench,
# bench/fobrent_limit and Fobrent.jar, as `cmake --build` leaves them. Nothing is built here.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
[ $# -gt 0 ] && shift
bench=$build/bench/fobrent_bench
[ -x "$bench" ] || { echo "no $bench: build first (cmake --build $build)" >&2; exit 1; }
for tool in split zip unzip taskset; do
  command -v $tool >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

all=$(nproc)
first=${FIRST_CORE:-0}
done_counts=" "
for cores in ${CORES:-$((all - first)) 8 4 2}; do
  # Fewer cores than asked for, or a count already run (a machine of 8 or 4), are skipped.
  [ $((first + cores)) -le "$all" ] || continue
  case $done_counts in *" $cores "*) continue ;; esac
  done_counts="$done_counts$cores "
  echo "== $cores cores (taskset -c $first-$((first + cores - 1))) =="
  taskset -c "$first-$((first + cores - 1))" "$bench" --compare --template "$build/Fobrent.jar" "$@"
  echo
done
