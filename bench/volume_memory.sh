#!/bin/sh
# The peak memory and time of a plain text book made in volumes, for each build given: GNU
# time's %M and %e of `BUILD/fobrent -q --max-jar LIMIT BOOK` in a fresh program folder, the
# builds taking turns. The book is generated: lines of numbers (od of random bytes), which pack
# to about half their size, MB megabytes of them (default 500).
# Usage: [MB=500] [LIMITS="64K 300K 1M 4M"] bench/volume_memory.sh BUILD...
# Needs GNU time (Debian's `time`). It is no test; CI does not run it.
set -eu
[ $# -ge 1 ] || { sed -n '2,7p' "$0" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time: apt-get install time" >&2; exit 1; }
mb=${MB:-500}
W=$(mktemp -d /tmp/fobrent-volume-memory-XXXXXX)
trap 'rm -rf "$W"' EXIT
# od writes about three bytes of text for each random byte.
head -c $((mb * 1024 * 1024 / 3)) /dev/urandom | od -An -tu2 -w24 >"$W/book.txt"
echo "book $(($(stat -c %s "$W/book.txt") / 1024 / 1024)) MB, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %-40s %12s %8s %8s\n' limit build peak_KB seconds volumes
for limit in ${LIMITS:-64K 300K 1M 4M}; do
  for build in "$@"; do
    rm -rf "$W/program" && mkdir "$W/program"
    cp "$build/fobrent" "$build/Fobrent.jar" "$W/program/"
    # The document module, where the build has one: a plain book never loads it.
    cp "$build"/libfobrent_*.so "$W/program/" 2>/dev/null || true
    (cd "$W/program" && HOME="$W" /usr/bin/time -o "$W/time" -f '%M %e' \
      env -u DISPLAY ./fobrent -q --max-jar "$limit" "$W/book.txt")
    printf '%-8s %-40s %12s %8s %8s\n' "$limit" "$build" $(cat "$W/time") \
      "$(ls "$W/program/out/book.txt" | grep -c '\.jar$')"
  done
done
