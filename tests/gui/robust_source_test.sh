#!/bin/sh
# Sources that are no book (the template, a zip, among them), or too large a book, are refused before anything is written; sources
# under the names the run's pieces once had (in the program folder, linked from elsewhere) are
# books like any other. Each source is left as it was.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../fault/robust_lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
cp "$P/Fobrent.jar" "$WORK/template.jar"
B="$WORK/books"
mkdir -p "$B"

mkfifo "$B/pipe.txt"
ln -s "$B/missing.txt" "$B/dangling.txt"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$B/socket.txt"
truncate -s 2G "$B/huge.txt"
text_book "$P/1" 20000          # two chunks: "1" is one of them
text_book "$P/size" 100
text_book "$P/0" 40000
ln -s "$P/0" "$B/link.txt"      # a link, elsewhere, to a chunk name
text_book "$P/2" 40000
ln "$P/2" "$B/hard.txt"         # a hard link, elsewhere, to a chunk name
text_book "$P/w.txt.lst" 100
ln "$P/w.txt.lst" "$B/w.txt"    # a hard link to the book's own list file
mkdir -p "$P/out/.s.txt.partial"
text_book "$P/out/.s.txt.partial/s.txt.jar" 100
ln "$P/out/.s.txt.partial/s.txt.jar" "$B/s.txt" # inside a staging folder a killed start left

# state DIR: every entry under DIR with its type, link target and checksum.
state() {
  (cd "$1" && find . -mindepth 1 -printf '%y %p %l\n' | sort &&
    find . -type f ! -name huge.txt -exec sha256sum {} + | sort -k 2)
}

for source in "$B/pipe.txt" /dev/null "$B/dangling.txt" "$B/socket.txt" "$B/huge.txt"; do
  before=$(state "$P" && state "$B")
  convert_in "$P" "$source"
  expect_end "Ошибка!!!" 0 "$source"
  expect_equal "everything after $source" "$before" "$(state "$P" && state "$B")"
done

# The template itself is a zip archive, not a book: refused, nothing written; the dialog's exit
# code is the 1 it has always had.
before=$(state "$P" && state "$B")
convert_in "$P" "$P/Fobrent.jar"
expect_end "Ошибка!!!" 1 "$P/Fobrent.jar"
expect_equal "everything after the template" "$before" "$(state "$P" && state "$B")"

for source in "$P/1" "$P/size" "$B/link.txt" "$B/hard.txt" "$B/w.txt" \
  "$B/s.txt" "$P/5"; do
  [ -e "$source" ] || text_book "$source" 20000
  sum=$(sha256sum <"$source")
  convert_in "$P" "$source"
  expect_end "Fobrent" 0 "$source"
  expect_book "$P" "$(basename "$source")"
  expect_equal "the source $source" "$sum" "$(sha256sum <"$source")"
done
expect_equal "the template" "$(sha256sum <"$WORK/template.jar")" "$(sha256sum <"$P/Fobrent.jar")"
echo "ok: sources that are no book are refused, the others make their book, all untouched"
