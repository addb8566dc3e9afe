#!/bin/sh
# Times the whole run of two builds and the limit side by side on the same books, taking turns
# going first round after round, so a drift of a shared machine falls on all three alike.
# Usage: [CPUS=7-14] [ROUNDS=7] bench/before_after.sh OLD_BUILD NEW_BUILD BOOK...
# Each BUILD holds bench/fobrent_bench, bench/fobrent_limit and Fobrent.jar (as `cmake --build`
# leaves them); the limit is NEW_BUILD's. CPUS is the taskset core list (default: all cores).
# Prints, per book, the medians in seconds and each against the limit.
set -eu

[ $# -ge 3 ] || { sed -n '2,7p' "$0" >&2; exit 2; }
old=$1 new=$2
shift 2
rounds=${ROUNDS:-7}
cpus=${CPUS:-0-$(($(nproc) - 1))}
for b in "$old" "$new"; do
  [ -x "$b/bench/fobrent_bench" ] || { echo "no $b/bench/fobrent_bench" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs one build's whole run on book in a fresh program folder; prints its seconds.
whole() {
  rm -rf "$scratch/program" && mkdir "$scratch/program"
  cp "$1/Fobrent.jar" "$scratch/program/"
  taskset -c "$cpus" "$1/bench/fobrent_bench" --run-one "$scratch/program" "$2"
}

limit() {
  rm -f "$scratch/limit.jar"
  taskset -c "$cpus" "$new/bench/fobrent_limit" --template "$new/Fobrent.jar" "$1" "$scratch/limit.jar"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "cores $cpus, $rounds rounds, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s %9s %9s %9s %8s %8s\n' book old new limit old/lim new/lim
for book in "$@"; do
  : >"$scratch/old" && : >"$scratch/new" && : >"$scratch/limit"
  r=0
  while [ $r -lt "$rounds" ]; do
    case $((r % 3)) in
      0) whole "$old" "$book" >>"$scratch/old"; whole "$new" "$book" >>"$scratch/new"; limit "$book" >>"$scratch/limit" ;;
      1) whole "$new" "$book" >>"$scratch/new"; limit "$book" >>"$scratch/limit"; whole "$old" "$book" >>"$scratch/old" ;;
      2) limit "$book" >>"$scratch/limit"; whole "$old" "$book" >>"$scratch/old"; whole "$new" "$book" >>"$scratch/new" ;;
    esac
    r=$((r + 1))
  done
  o=$(median <"$scratch/old") n=$(median <"$scratch/new") l=$(median <"$scratch/limit")
  printf '%-28s %9.4f %9.4f %9.4f %7.2fx %7.2fx\n' "$(basename "$book")" "$o" "$n" "$l" \
    "$(echo "$o / $l" | bc -l)" "$(echo "$n / $l" | bc -l)"
done
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
