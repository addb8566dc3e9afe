#!/bin/sh
# A second start in the same folder goes on and finishes while the first start's final box is
# still waiting for its click: no start waits for another.
. "$(dirname "$0")/lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"
printf 'first book\r\n' >"$WORK/books/first.txt"
printf 'second book\r\n' >"$WORK/books/second.txt"

# box_of PID TITLE: prints the id of the visible window TITLE of the start PID, or fails.
box_of() {
  find_window "$2" 30 "$1"
}

start_program "$P"
FIRST=$APP_PID
choose_file "$WORK/books/first.txt"
first_box=$(box_of "$FIRST" "Fobrent")

start_program "$P"
SECOND=$APP_PID
choose_file "$WORK/books/second.txt"
press "$(box_of "$SECOND" "Fobrent")" Return
await_exit 30
expect_equal "exit code of the second start" 0 "$EXIT_CODE"
kill -0 "$FIRST" 2>/dev/null || fail "the first start ended before its box was answered"
[ -f "$P/out/second.txt/second.txt.jar" ] || fail "the second start made no book"

APP_PID=$FIRST
press "$first_box" Return
await_exit 30
expect_equal "exit code of the first start" 0 "$EXIT_CODE"
[ -f "$P/out/first.txt/first.txt.jar" ] || fail "the first start made no book"
echo "ok: a second start finishes while the first start's final box is open"
