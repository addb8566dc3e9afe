#!/bin/sh
# The peak memory of making a book of a hostile document: small files that unpack or expand to
# hundreds of megabytes (bench/hostile_documents.py), and an ordinary 10 MB FB2 and HTML for
# contrast. Each is made with `BUILD/fobrent -q --out DIR FILE` on every core, on two
# (taskset -c 0-1), and as four copies at once with -j 4; the peak RSS is GNU time's %M, which
# for -j is the largest of the processes (wait4 reports the child's and its waited children's
# largest). A book may take 64 MB plus twice its text: the row passes when the peak is within
# that limit. A refused document has no text, so its limit is 64 MB.
#
# Each process runs under an address-space limit (prlimit --as: half the memory available, at
# most 8 GB; an eighth of it for each of the -j 4 copies), so that a document that would take
# the machine's memory ends in std::bad_alloc instead: such a row fails, its peak is where it
# stopped. MEM_CAP_MB sets the single run's cap, and a quarter of it each -j 4 copy's.
#
# Usage: bench/document_memory.sh BUILD. Needs python3, GNU time (Debian's `time`), prlimit and
# taskset (util-linux).
# It is no test; CI does not run it. A few minutes at most.
set -eu
[ $# -eq 1 ] || { echo "usage: $0 BUILD" >&2; exit 2; }
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
[ -x "$BUILD/fobrent" ] || { echo "no $BUILD/fobrent: build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time: apt-get install time" >&2; exit 1; }
W=$(mktemp -d /tmp/fobrent-document-memory-XXXXXX)
trap 'rm -rf "$W"' EXIT

available=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
cap=$((available / 2))
[ "$cap" -le 8192 ] || cap=8192
jobs_cap=$((available / 8))
if [ -n "${MEM_CAP_MB:-}" ]; then
  cap=$MEM_CAP_MB
  jobs_cap=$((cap / 4))
fi
cores=$(nproc)

python3 "$HERE/hostile_documents.py" "$W/documents" >"$W/documents.list"

# text_mb JAR: the book text's size, the numbered chunk entries' total, in MB; 0 without a jar.
text_mb() {
  python3 - "$1" <<'PY'
import os, sys, zipfile
jar = sys.argv[1]
if not os.path.exists(jar):
    print("0.0")
else:
    with zipfile.ZipFile(jar) as z:
        print(f"{sum(i.file_size for i in z.infolist() if i.filename.isdigit()) / 1048576:.1f}")
PY
}

# measure NAME CORES CAP_MB FILE...: one run of fobrent -q over FILEs (with -j 4 when there are
# several), pinned to two cores when CORES is 2; prints the row.
measure() {
  name=$1
  how=$2
  cap_mb=$3
  shift 3
  # The first book's jar: the -j copies are the same document.
  first=$(basename "$1")
  out="$W/out"
  rm -rf "$out"
  mkdir -p "$out"
  set -- -q --out "$out" "$@"
  [ $# -le 4 ] || set -- -j 4 "$@"
  pin=
  [ "$how" != 2 ] || pin="taskset -c 0-1"
  code=0
  # shellcheck disable=SC2086
  prlimit --as=$((cap_mb * 1048576)) $pin /usr/bin/time -o "$W/peak" -f %M "$BUILD/fobrent" "$@" \
    2>"$W/err" || code=$?
  peak=$(($(tail -n 1 "$W/peak") / 1024))
  text=$(text_mb "$out/$first/$first.jar")
  limit=$(python3 -c "print(int(64 + 2 * $text))")
  result=pass
  [ "$peak" -le "$limit" ] || result=fail
  message=$(grep -v '^Command exited' "$W/err" | head -n 1 | sed "s|$W/documents/||g; s|$W/||g")
  refusals=$(grep -c '^fobrent: ' "$W/err" || true)
  [ "$refusals" -le 1 ] || message="$message (and $((refusals - 1)) more)"
  printf '%-14s %-8s %8s %8s %9s  %-6s %4s  %s\n' "$name" "$how" "$peak" "$text" "$limit" \
    "$result" "$code" "$message"
  rm -rf "$out"
}

echo "fobrent: $BUILD/fobrent; $cores cores; memory cap $cap MB a run, $jobs_cap MB each of -j 4"
printf '%-14s %-8s %8s %8s %9s  %-6s %4s  %s\n' document cores "peak MB" "text MB" "limit MB" \
  result exit message
while read -r doc; do
  file="$W/documents/$doc"
  measure "$doc" "$cores" "$cap" "$file"
  measure "$doc" 2 "$cap" "$file"
  mkdir -p "$W/copies"
  for i in 1 2 3 4; do cp "$file" "$W/copies/$i.$doc"; done
  measure "$doc" "$cores -j4" "$jobs_cap" "$W/copies/1.$doc" "$W/copies/2.$doc" \
    "$W/copies/3.$doc" "$W/copies/4.$doc"
  rm -rf "$W/copies"
done <"$W/documents.list"
