#!/bin/sh
# A start stopped by SIGTERM, SIGINT or SIGHUP while it cuts, prepares or packs removes all it
# wrote and ends by that signal; and a start killed outright leaves leftovers that the next start,
# of another book, sweeps away.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../fault/robust_lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"
S="$WORK/books/war.txt"
text_book "$S" 20000000
sum=$(sha256sum <"$S")

SHIM=${FOBRENT_FAULT_SHIM:-$(dirname "$FOBRENT_BIN")/libfobrent_fault_shim.so}
[ -f "$SHIM" ] || fail "no fault shim at $SHIM"

# stall_at WHEN SOURCE: starts a conversion of SOURCE held by the shim at the call WHEN.
stall_at() {
  : >"$WORK/app.log"
  rm -f "$WORK/stalled"
  start_in "$P" LD_PRELOAD="$SHIM" FOBRENT_FAULT_DIR="$P" FOBRENT_FAULT_STALL_ON="$1" \
    FOBRENT_FAULT_STALLED="$WORK/stalled" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
  choose_file "$2"
  tries=1200
  while [ ! -e "$WORK/stalled" ]; do
    kill -0 "$APP_PID" 2>/dev/null || fail "the start ended before '$1': $(cat "$WORK/app.log")"
    tries=$((tries - 1))
    [ "$tries" -le 0 ] && fail "the start never reached '$1'"
    sleep 0.05
  done
}

# The signal arrives while the start is held; then the shim lets it go on to its next step.
for case in "TERM 15 write $P/1" "HUP 1 rename $P/war.txt.jar" "INT 2 fwrite $P/war.txt.jar." \
  "TERM 15 fwrite $P/war.txt.jar."; do
  signal=${case%% *}
  rest=${case#* }
  number=${rest%% *}
  when=${rest#* }
  stall_at "$when" "$S"
  kill -s "$signal" "$APP_PID"
  sleep 0.2
  rm -f "$WORK/stalled"
  finish 60
  expect_equal "exit code of the start stopped by SIG$signal at $when" \
    $((128 + number)) "$EXIT_CODE"
  left=$(cd "$P" && find . -mindepth 1 | grep -v -x -e ./fobrent -e ./Fobrent.jar || true)
  [ -z "$left" ] || fail "SIG$signal at $when left: $(echo $left)"
  expect_equal "source after SIG$signal at $when" "$sum" "$(sha256sum <"$S")"
  echo "SIG$signal at $when: nothing left"
done

# A start of another book killed outright while packing leaves its leftovers behind...
O="$WORK/books/other.txt"
text_book "$O" 3000000
stall_at "fwrite $P/other.txt.jar." "$O"
kill -KILL "$APP_PID"
finish
[ -e "$P/other.txt.lst" ] && [ -d "$P/out/.other.txt.partial" ] || fail "the kill left nothing to sweep"
# ...which the next start, of war.txt, sweeps away with its own.
convert_in "$P" "$S"
expect_end "Fobrent" 0 "the start after another book's kill"
expect_book "$P" war.txt
expect_no_temporaries "$P"
expect_entries "$P/out" war.txt
echo "ok: a signal takes back what the run wrote, and any start sweeps what a killed one left"
