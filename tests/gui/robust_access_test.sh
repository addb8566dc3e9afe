#!/bin/sh
# A user who may not read the source, or may not write the program folder or "out": the error
# box, exit code 1, and nothing left behind; the next start with the rights makes the book.
# Root passes every permission check, so these starts run as "nobody".
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../fault/robust_lib.sh"
gui_start 96
chmod 755 "$WORK"
P="$WORK/program"
make_program_folder "$P"
B="$WORK/books"
mkdir -p "$B"
text_book "$B/war.txt" 40000
text_book "$B/secret.txt" 40000
chmod 600 "$B/secret.txt"

state() {
  (cd "$1" && find . -mindepth 1 -printf '%y %m %u %p\n' | sort &&
    find . -type f -exec sha256sum {} + | sort -k 2)
}

# run_as_nobody SOURCE WHAT: one start as nobody that must end in the error box and change
# nothing in the program folder or among the books.
run_as_nobody() {
  before=$(state "$P" && state "$B")
  start_as_nobody "$P"
  choose_file "$1"
  answer_box
  expect_end "Application Error" 1 "$2"
  expect_equal "everything after $2" "$before" "$(state "$P" && state "$B")"
}

# The source may not be read.
chown nobody "$P"
run_as_nobody "$B/secret.txt" "a source nobody may not read"

# The program folder may not be written.
chown root "$P"
run_as_nobody "$B/war.txt" "a program folder nobody may not write"

# "out" may not be written: the chunks are already there when the staging folder fails.
chown nobody "$P"
mkdir "$P/out"
run_as_nobody "$B/war.txt" "an \"out\" nobody may not write"

# With the rights, the same book is not refused.
chown nobody "$P/out"
start_as_nobody "$P"
choose_file "$B/war.txt"
answer_box
expect_end "Fobrent" 0 "the start with the rights"
expect_book "$P" war.txt
expect_no_temporaries "$P"
echo "ok: a start without the rights writes nothing and leaves nothing"
