#!/bin/sh
# Whole runs of a 10 MB FB2 by two builds next to `xmllint --noout --stream` of the same file,
# the three in turns round after round, so a drift of a shared machine falls on all alike.
# Usage: [CPUS=0,1] [ROUNDS=9] bench/fb2_xmllint.sh OLD_BUILD NEW_BUILD [MB]
# CPUS is the taskset core list (default: all cores). Prints the medians in seconds and each
# against xmllint's.
set -eu

[ $# -ge 2 ] || { sed -n '2,6p' "$0" >&2; exit 2; }
old=$(cd "$1" && pwd) new=$(cd "$2" && pwd)
mb=${3:-10}
rounds=${ROUNDS:-9}
cpus=${CPUS:-0-$(($(nproc) - 1))}
command -v xmllint >/dev/null || { echo "xmllint is needed" >&2; exit 1; }
scratch=$(mktemp -d /tmp/fobrent-fb2-xmllint-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
"$new/bench/fobrent_document_bench" --write "$scratch/books" "$mb"
book=$scratch/books/book.fb2

# seconds COMMAND...: the wall time of one run of COMMAND on the cores.
seconds() {
  start=$(date +%s.%N)
  taskset -c "$cpus" "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
fobrent() {
  rm -rf "$scratch/out"
  seconds "$1/fobrent" -q --out "$scratch/out" "$book"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

r=0
while [ $r -lt "$rounds" ]; do
  fobrent "$old" >>"$scratch/old"
  fobrent "$new" >>"$scratch/new"
  seconds xmllint --noout --stream "$book" >>"$scratch/xmllint"
  r=$((r + 1))
done
x=$(median <"$scratch/xmllint")
echo "cores $cpus, $rounds rounds, $(stat -c %s "$book") bytes, load $(cut -d' ' -f1-3 /proc/loadavg)"
for run in old new xmllint; do
  m=$(median <"$scratch/$run")
  printf '%-8s %8.3f s %6.2fx\n' "$run" "$m" "$(echo "$m / $x" | bc -l)"
done
