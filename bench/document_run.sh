#!/bin/sh
# Whole runs of the program on the command line: a 10 MB FB2 and EPUB next to the same text as a
# plain file. Usage: bench/document_run.sh BUILD [MB] [REPS]; prints the median seconds of each.
# The books take turns, one run each a round, so a change of the machine's load falls on all.
set -eu
BUILD=$(cd "$1" && pwd)
MB=${2:-10}
REPS=${3:-7}
BOOKS="converted.txt plain.txt book.fb2 book.epub"
W=$(mktemp -d /tmp/fobrent-document-run-XXXXXX)
trap 'rm -rf "$W"' EXIT
"$BUILD/bench/fobrent_document_bench" --write "$W/books" "$MB"
# median SECONDS...: the middle value.
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
# seconds BOOK: one whole run of BOOK into a fresh folder of books.
seconds() {
  rm -rf "$W/out"
  start=$(date +%s.%N)
  "$BUILD/fobrent" -q --out "$W/out" "$W/books/$1"
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
i=0
while [ $i -lt "$REPS" ]; do
  for book in $BOOKS; do
    echo "$(seconds "$book")" >>"$W/$book.runs"
  done
  i=$((i + 1))
done
printf '%-14s %8s %10s\n' book "size MB" "median s"
for book in $BOOKS; do
  # shellcheck disable=SC2046
  printf '%-14s %8.1f %10.3f\n' "$book" "$(echo "$(stat -c %s "$W/books/$book") / 1048576" | bc -l)" \
    "$(median $(cat "$W/$book.runs"))"
done
