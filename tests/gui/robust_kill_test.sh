#!/bin/sh
# A start killed (SIGKILL) while it cuts, copies or packs a large book leaves nothing that stops
# the next start of the same book: that one makes the whole book and sweeps up the leftovers.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../fault/robust_lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"
S="$WORK/books/war.txt"
text_book "$S" 20000000
sum=$(sha256sum <"$S")

# The preloaded shim holds the start at a chosen call, so each kill lands where it is meant to:
# while cutting (writing chunk 1), while preparing (putting the template's copy in place), and
# at the end of packing (closing the archive's temporary, with the staging folder already made).
for when in "write $P/1" "rename $P/war.txt.jar" "close $P/war.txt.jar."; do
  start_stalled "$P" "$when" "$S"
  kill -KILL "$APP_PID"
  finish
  expect_equal "exit code of the start killed at $when" 137 "$EXIT_CODE"
  [ ! -e "$P/out/war.txt" ] || fail "the start killed at $when left a book folder"
  case $when in
  close*) [ -d "$P/out/.war.txt.partial" ] || fail "no staging folder left to sweep up" ;;
  esac
  echo "killed at $when; besides chunks: $(cd "$P" && ls -A | grep -v -x "[0-9]*" | tr "\n" " ")"

  convert_in "$P" "$S"
  expect_end "Fobrent" 0 "the start after a kill at $when"
  expect_book "$P" war.txt
  expect_no_temporaries "$P"
  expect_equal "source after a kill at $when" "$sum" "$(sha256sum <"$S")"
  rm -rf "$P/out/war.txt"
done
echo "ok: a killed start never stops the next one"
