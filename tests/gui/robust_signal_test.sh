#!/bin/sh
# A start stopped by SIGTERM, SIGINT or SIGHUP while it cuts, prepares or packs removes all it
# wrote and ends by that signal, one stopped with its book in place ends as made; and a start
# killed outright leaves its work folder, which the next start, of another book, sweeps away.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../fault/robust_lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"
S="$WORK/books/war.txt"
text_book "$S" 20000000
sum=$(sha256sum <"$S")

# The signal arrives while the start is held; then the shim lets it go on to its next step. The
# points: writing the archive begun (cutting), making the staging folder (preparing), putting
# the archive in place (the end of packing, with out/ and the staging folder made: its plain
# rename, not the renameat that names the work folder's marker).
for case in "TERM 15 .jar.part" "HUP 1 mkdir $P/.fobrent-" "INT 2 rename $P/" "TERM 15 rename $P/"; do
  signal=${case%% *}
  rest=${case#* }
  number=${rest%% *}
  when=${rest#* }
  start_stalled "$P" "$when" "$S"
  kill -s "$signal" "$APP_PID"
  sleep 0.2
  rm -f "$WORK/stalled"
  finish 60
  expect_equal "exit code of the start stopped by SIG$signal at $when" \
    $((128 + number)) "$EXIT_CODE"
  # The folder of books, once made, stays, empty: another start may be about to use it.
  left=$(cd "$P" && find . -mindepth 1 | grep -v -x -e ./fobrent -e ./libfobrent_window.so -e ./libfobrent_documents.so -e ./Fobrent.jar -e ./out || true)
  [ -z "$left" ] || fail "SIG$signal at $when left: $(echo $left)"
  expect_equal "source after SIG$signal at $when" "$sum" "$(sha256sum <"$S")"
  echo "SIG$signal at $when: nothing left"
done

# A signal once the book is in place: nothing to take back, so the book is whole, the start says
# so without a box to wait for, and ends with 0.
start_stalled "$P" "fsync $P/out" "$S"
kill -s TERM "$APP_PID"
sleep 0.2
rm -f "$WORK/stalled"
finish 60
expect_equal "exit code of the start signalled with its book in place" 0 "$EXIT_CODE"
expect_book "$P" war.txt
expect_no_temporaries "$P"
grep -qxF "fobrent: книга готова: «$P/out/war.txt»" "$WORK/app.log" || fail "not told: $(cat "$WORK/app.log")"
rm -rf "$P/out"

# A start of another book killed outright while cutting or at the end of packing leaves its
# work folder behind...
O="$WORK/books/other.txt"
text_book "$O" 3000000
for when in ".jar.part" "rename $P/"; do
  start_stalled "$P" "$when" "$O"
  kill -KILL "$APP_PID"
  finish
  [ -n "$(work_folders "$P")" ] || fail "the kill at $when left nothing to sweep"
  echo "killed at $when, left: $(work_folders "$P")"
  # ...which the next start, of war.txt, sweeps away with its own.
  convert_in "$P" "$S"
  expect_end "Fobrent" 0 "the start after another book's kill at $when"
  expect_book "$P" war.txt
  expect_no_temporaries "$P"
  expect_entries "$P/out" war.txt
  rm -rf "$P/out"
done
echo "ok: a signal takes back what the run wrote, and any start sweeps what a killed one left"
