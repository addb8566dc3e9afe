#!/bin/sh
# What the status window adds to a conversion: the same book made with the window
# (`fobrent --window BOOK`, in an Xvfb of its own, the final box confirmed) and without one
# (`fobrent BOOK`), timed from the program's opening of the book to the end of its clean-up
# (strace timestamps of those two calls only), interleaved, three times per book.
# Usage: bench/window_cost.sh [BUILD_DIR] [MB...]   (default: build/ and books of 1, 3 and 10 MB)
# Needs Xvfb, xdotool and strace. It is no test; CI does not run it.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
[ $# -gt 0 ] && shift
sizes=${*:-1 3 10}
for tool in Xvfb xdotool strace python3; do
  command -v $tool >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
W=$(mktemp -d /tmp/fobrent-window-XXXXXX)
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$W/display" \
  >"$W/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$W"' EXIT
while [ ! -s "$W/display" ]; do sleep 0.1; done
DISPLAY=:$(cat "$W/display")
HOME=$W/home
XDG_RUNTIME_DIR=$W/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export DISPLAY HOME XDG_RUNTIME_DIR

# span TRACE BOOK: seconds from the book's opening to the deletion of "size", the last clean-up.
span() {
  python3 - "$1" "$2" <<'PY'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
def at(line):
    h, m, s = line.split()[1].split(":")
    return int(h) * 3600 + int(m) * 60 + float(s)
start = next(at(l) for l in lines if re.search(sys.argv[2] + r'", O_RDONLY', l))
end = [at(l) for l in lines if 'unlink("size")' in l][-1]
print("%.3f" % (end - start))
PY
}

# convert MODE BOOK: one conversion in a fresh program folder; prints the span.
convert() {
  rm -rf "$W/p"
  mkdir -p "$W/p"
  cp "$build/fobrent" "$build/Fobrent.jar" "$W/p/"
  trace="strace -f --seccomp-bpf -tt -e trace=openat,unlink -o $W/trace"
  if [ "$1" = window ]; then
    $trace "$W/p/fobrent" --window "$2" >/dev/null 2>&1 &
    pid=$!
    id=
    for _ in $(seq 400); do
      id=$(xdotool search --onlyvisible --name "^Fobrent\$" 2>/dev/null | head -n 1 || true)
      [ -n "$id" ] && break
      sleep 0.05
    done
    [ -n "$id" ] || { echo "no final box" >&2; exit 1; }
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key Return
    wait "$pid"
  else
    $trace "$W/p/fobrent" "$2" >/dev/null 2>&1
  fi
  span "$W/trace" "$(basename "$2")"
}

echo "   book   with the window   without (seconds, each run)"
for mb in $sizes; do
  "$build/bench/fobrent_bench" --write-book "$W/book$mb.txt" "$mb"
  with=
  without=
  for _ in 1 2 3; do
    with="$with $(convert window "$W/book$mb.txt")"
    without="$without $(convert none "$W/book$mb.txt")"
  done
  printf '%5s MB %-20s %s\n' "$mb" "$with" "$without"
done
