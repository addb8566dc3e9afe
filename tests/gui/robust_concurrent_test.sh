#!/bin/sh
# Four starts at once in one program folder, with four books of different lengths: they take
# turns on the folder, and four whole books come out.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../fault/robust_lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"

# The test holds the folder's lock while it answers the dialogs, so all four starts are waiting
# at once, and no final box can take the keyboard while a path is being typed.
flock "$P" sh -c "while [ -d '$WORK' ] && [ ! -e '$WORK/release' ]; do sleep 0.05; done" &
HOLDER=$!
sleep 0.2
pids=""
for i in 1 2 3 4; do
  text_book "$WORK/books/book$i.txt" $((i * 20000 + 7))
  start_in "$P"
  pids="$pids $APP_PID"
  dialog=$(find_window "Открыть" 20 "$APP_PID")
  type_name "$dialog" "$WORK/books/book$i.txt"
done
sleep 0.5
[ ! -e "$P/out" ] && [ ! -e "$P/0" ] || fail "a start wrote while another held the folder"
touch "$WORK/release"
wait "$HOLDER"

# One start at a time converts and shows its box; the next one goes on once that one exited.
for i in 1 2 3 4; do
  confirm_box "Fobrent"
  sleep 0.1
done
for pid in $pids; do
  APP_PID=$pid
  finish
  expect_equal "exit code of start $pid" 0 "$EXIT_CODE"
done
for i in 1 2 3 4; do
  expect_book "$P" "book$i.txt"
  n=$(unzip -Z1 "$P/out/book$i.txt/book$i.txt.jar" | grep -c -x '[0-9]*')
  expect_equal "chunks in book$i.txt" $(((i * 20000 + 7 - 1) / 15360 + 1)) "$n"
  unzip -p "$P/out/book$i.txt/book$i.txt.jar" $(seq 0 $((n - 1))) | cmp -s - "$WORK/books/book$i.txt" ||
    fail "book$i.txt's chunks are not its own text"
done
expect_no_temporaries "$P"
echo "ok: four starts at once make four whole books"
