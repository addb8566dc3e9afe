#!/bin/sh
# A source named "Fobrent" makes the book out/Fobrent/Fobrent.jar like any other: the run works
# in a folder of its own, so its jar never meets the template, which stays byte for byte, also
# when the run fails and takes back what it wrote.
. "$(dirname "$0")/lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"
head -c 40000 /dev/urandom >"$WORK/books/Fobrent"
template=$(sha256sum <"$P/Fobrent.jar")

start_program "$P"
choose_file "$WORK/books/Fobrent"
finish_with "Fobrent"
expect_equal "exit code" 0 "$EXIT_CODE"
expect_entries "$P/out/Fobrent" Fobrent.jar Fobrent.jad
expect_equal "the template" "$template" "$(sha256sum <"$P/Fobrent.jar")"
expect_entries "$P" fobrent Fobrent.jar out

# A failure after the checks (a file where out/ must go) takes back only the run's own files.
mv "$P/out" "$WORK/first-out"
echo "not a folder" >"$P/out"
start_program "$P"
choose_file "$WORK/books/Fobrent"
finish_with "Application Error"
expect_equal "exit code of the failed run" 1 "$EXIT_CODE"
expect_equal "the template after the failure" "$template" "$(sha256sum <"$P/Fobrent.jar")"
expect_entries "$P" fobrent Fobrent.jar out
expect_equal "out" "not a folder" "$(cat "$P/out")"
echo "ok: a source named Fobrent makes its book and the template is kept"
