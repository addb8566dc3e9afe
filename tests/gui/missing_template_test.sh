#!/bin/sh
# Without the reader template beside the program the run fails in an error box and exits 1,
# before anything is written.
. "$(dirname "$0")/lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
rm "$P/Fobrent.jar"
mkdir -p "$WORK/books"
head -c 20000 /dev/urandom >"$WORK/books/war.txt"

start_program "$P"
choose_file "$WORK/books/war.txt"
finish_with "Application Error"
expect_equal "exit code" 1 "$EXIT_CODE"
[ ! -e "$P/out" ] || fail "out/ was made although the run failed"
[ ! -e "$P/war.txt.jar" ] || fail "a jar was left in the program folder"
# The template is checked before the cut: not even a chunk was written.
others=$(cd "$P" && ls -A | grep -vx -e fobrent -e libfobrent_window.so -e libfobrent_documents.so || true)
[ -z "$others" ] || fail "written despite the failure: $others"
echo "ok: a missing template ends the run in an error box with exit code 1"
