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
text_book "$S" 60000000
sum=$(sha256sum <"$S")

# Each kill comes once the named entry shows up in the program folder: the first chunk (cutting),
# the copy of the template (preparing), the staging folder (packing the archive).
for when in 0 war.txt.jar out/.war.txt.partial; do
  : >"$WORK/app.log"
  start_in "$P"
  choose_file "$S"
  tries=600
  while [ ! -e "$P/$when" ]; do
    kill -0 "$APP_PID" 2>/dev/null || fail "the start ended before $when appeared"
    tries=$((tries - 1))
    [ "$tries" -le 0 ] && fail "$when never appeared"
    sleep 0.01
  done
  kill -KILL "$APP_PID"
  finish
  expect_equal "exit code of the start killed at $when" 137 "$EXIT_CODE"
  [ ! -e "$P/out/war.txt" ] || fail "the start killed at $when left a book folder"
  echo "killed at $when; besides chunks: $(cd "$P" && ls -A | grep -v -x "[0-9]*" | tr "\n" " ")"

  convert_in "$P" "$S"
  expect_end "Fobrent" 0 "the start after a kill at $when"
  expect_book "$P" war.txt
  expect_no_temporaries "$P"
  expect_equal "source after a kill at $when" "$sum" "$(sha256sum <"$S")"
  rm -rf "$P/out/war.txt"
done
echo "ok: a killed start never stops the next one"
