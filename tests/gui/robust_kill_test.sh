#!/bin/sh
# A start killed (SIGKILL) while it cuts, copies or packs a large book leaves nothing that stops
# the next start of the same book: that one makes the whole book and sweeps the work folder the
# killed one left.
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
# while cutting (writing the archive begun), while placing (flushing the staged book), and at the end
# of packing (putting the archive in place, with the staging folder already made: its plain
# rename, not the renameat that names the work folder's marker).
for when in ".jar.part" "fsync" "rename $P/"; do
  start_stalled "$P" "$when" "$S"
  kill -KILL "$APP_PID"
  finish
  expect_equal "exit code of the start killed at $when" 137 "$EXIT_CODE"
  [ ! -e "$P/out/war.txt" ] || fail "the start killed at $when left a book folder"
  W=$(work_folders "$P")
  [ -n "$W" ] || fail "the start killed at $when left no work folder to sweep"
  case $when in
  "rename $P/") [ -d "$P/$W/book" ] || fail "no staging folder in $W" ;;
  esac
  echo "killed at $when; left: $W with $(ls -A "$P/$W" | wc -l) entries"

  convert_in "$P" "$S"
  expect_end "Fobrent" 0 "the start after a kill at $when"
  expect_book "$P" war.txt
  expect_no_temporaries "$P"
  expect_equal "source after a kill at $when" "$sum" "$(sha256sum <"$S")"
  rm -rf "$P/out/war.txt"
done
echo "ok: a killed start never stops the next one"
