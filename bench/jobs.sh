#!/bin/sh
# A library's batch: 1000 small books (about 20 KB each) made with -j on every core against one
# at a time (-j 1), each the median of a few runs, in a scratch program folder of the build's
# fobrent and template. It is no test; CI does not run it.
# Usage: [BOOKS=1000] [REPS=3] bench/jobs.sh [BUILD_DIR]
# BUILD_DIR defaults to build/ beside this folder; it must hold fobrent and Fobrent.jar.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
[ -x "$build/fobrent" ] || { echo "no $build/fobrent: build first (cmake --build $build)" >&2; exit 1; }
books=${BOOKS:-1000}
reps=${REPS:-3}

work=$(mktemp -d /tmp/fobrent-jobs-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$build/fobrent" "$build/Fobrent.jar" "$work/"
mkdir "$work/books"
i=0
while [ $i -lt 80 ]; do
  printf 'Глава %d. Всё смешалось в доме Облонских; жена узнала, что муж был в связи.\n' $i
  printf 'Строка %d продолжает книгу и даёт тексту разнообразия: %d, %d.\n' $i $((i * 7)) $((i * 13))
  i=$((i + 1))
done >"$work/book.txt"
i=0
while [ $i -lt "$books" ]; do
  cp "$work/book.txt" "$work/books/book$i.txt"
  i=$((i + 1))
done

# Prints the median wall time in seconds of making every book with the options given.
measure() {
  r=0
  while [ $r -lt "$reps" ]; do
    rm -rf "$work/out"
    start=$(date +%s.%N)
    (cd "$work/books" && "$work/fobrent" -q "$@" book*.txt) || { echo "fobrent failed" >&2; exit 1; }
    end=$(date +%s.%N)
    awk "BEGIN { print $end - $start }"
    r=$((r + 1))
  done | sort -n | awk '{ t[NR] = $1 } END { printf "%.2f\n", t[int((NR + 1) / 2)] }'
}

cores=$(nproc)
size=$(wc -c <"$work/book.txt")
echo "$books books of $size bytes, $cores cores, median of $reps runs"
one=$(measure -j 1)
all=$(measure -j)
echo "| books at once | time | books per second |"
echo "|---|---|---|"
awk -v n="$books" -v one="$one" -v all="$all" -v cores="$cores" 'BEGIN {
  printf "| 1 (-j 1) | %.2f s | %.0f |\n", one, n / one
  printf "| %d (-j) | %.2f s | %.0f |\n", cores, all, n / all
  printf "speed-up: %.1fx\n", one / all
}'
