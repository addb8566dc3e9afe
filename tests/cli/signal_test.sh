#!/bin/sh
# A signal while a book is written takes back what the run wrote and ends the program by it; once
# the book is in place there is nothing to take back: the book is reported made, no other is
# begun, and the exit status is the batch's own.
. "$(dirname "$0")/lib.sh"
cli_start
P="$WORK/program"
make_program_folder "$P"
PR=$(realpath "$P")
write_text "$WORK/war.txt" 300
write_text "$WORK/peace.txt" 3
SHIM=${FOBRENT_FAULT_SHIM:-$(dirname "$FOBRENT_BIN")/libfobrent_fault_shim.so}

# signalled SIGNAL WHEN FILE...: makes the books of FILEs under the fault shim, held at the first
# call that matches WHEN, sends SIGNAL there and lets it go on; sets CODE and SAID (its stderr).
signalled() {
  signal=$1
  when=$2
  shift 2
  rm -f "$WORK/stalled"
  (cd "$WORK" && exec env -u DISPLAY FOBRENT_FAULT_DIR="$PR" FOBRENT_FAULT_STALL_ON="$when" \
    FOBRENT_FAULT_STALLED="$WORK/stalled" LD_PRELOAD="$SHIM" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$P/fobrent" "$@") >"$WORK/run.out" 2>"$WORK/run.err" </dev/null &
  run=$!
  i=0
  while [ ! -e "$WORK/stalled" ]; do
    i=$((i + 1))
    [ $i -lt 500 ] && kill -0 $run 2>/dev/null || fail "the run never reached '$when': $(cat "$WORK/run.err")"
    sleep 0.02
  done
  kill -s "$signal" $run
  sleep 0.2
  rm "$WORK/stalled"
  CODE=0
  wait $run || CODE=$?
  SAID=$(cat "$WORK/run.err")
}

# Each case: the signal, where it comes, the files, the exit status, and what is left in out/.
while IFS='|' read -r signal when files code left; do
  rm -rf "$P/out"
  # shellcheck disable=SC2086
  signalled "$signal" "$when" $files
  what="SIG$signal at $when"
  expect_equal "$what: exit" "$code" "$CODE"
  made="«war.txt»: книга готова: «$PR/out/war.txt», jar $(stat -c %s "$P/out/war.txt/war.txt.jar" 2>/dev/null || true) байт"
  case $files in
    *" "*) want="$made
сделана 1 из 2 книг" ;;
    *) want="$made" ;;
  esac
  [ -n "$left" ] || want=""
  expect_equal "$what: stderr" "$want" "$SAID"
  expect_equal "$what: out/" "$left" "$(ls "$P/out" 2>/dev/null | tr '\n' ' ' | sed 's/ $//')"
  # The folder of books, once made, stays (empty), for other starts may be using it.
  if [ -d "$P/out" ]; then expect_entries "$P" fobrent Fobrent.jar out; else expect_entries "$P" fobrent Fobrent.jar; fi
done <<EOF
TERM|/war.txt.jar.part|war.txt|143|
INT|/war.txt.jad|war.txt|130|
TERM|fsync $PR/out|war.txt|0|war.txt
HUP|fsync $PR/out|war.txt peace.txt|1|war.txt
EOF
[ -f "$P/out/war.txt/war.txt.jad" ] || fail "the book is not whole"

# Books made at once: the batch passes the signal on; a book in place ends as made, and the
# batch's status is its own, as no book had to take anything back.
rm -rf "$P/out"
signalled TERM "fsync $PR/out" -j 2 missing.txt war.txt
expect_equal "-j: exit" 1 "$CODE"
expect_equal "-j: the book's line" 1 "$(grep -cxF "«war.txt»: книга готова: «$PR/out/war.txt», jar $(stat -c %s "$P/out/war.txt/war.txt.jar") байт" "$WORK/run.err")"
expect_equal "-j: the summary" "сделана 1 из 2 книг" "$(tail -n 1 "$WORK/run.err")"
expect_entries "$P/out" war.txt
echo "ok: a signal takes back a book being written, and lets one in place end as made"
