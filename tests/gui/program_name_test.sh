#!/bin/sh
# A source named "Fobrent" would make a book whose jar is the template itself: it is refused in
# a box, with nothing written, and the template stays byte for byte as it was, also when a
# folder "size" stands where the run would fail and take back its jar.
. "$(dirname "$0")/lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"
head -c 40000 /dev/urandom >"$WORK/books/Fobrent"
template=$(sha256sum <"$P/Fobrent.jar")

for blocked in no yes; do
  [ "$blocked" = yes ] && mkdir "$P/size"
  before=$(folder_digest "$P")
  start_program "$P"
  choose_file "$WORK/books/Fobrent"
  finish_with "Ошибка!!!"
  expect_equal "exit code (size folder: $blocked)" 0 "$EXIT_CODE"
  expect_equal "the template (size folder: $blocked)" "$template" "$(sha256sum <"$P/Fobrent.jar")"
  expect_equal "the program folder (size folder: $blocked)" "$before" "$(folder_digest "$P")"
done

# Once the source has another name, its book is made and the template still untouched.
rmdir "$P/size"
# In a folder of its own, so that the dialog's completion of the typed name offers it alone.
mkdir -p "$WORK/renamed"
cp "$WORK/books/Fobrent" "$WORK/renamed/Fobrent.txt"
start_program "$P"
choose_file "$WORK/renamed/Fobrent.txt"
finish_with "Fobrent"
expect_equal "exit code of Fobrent.txt" 0 "$EXIT_CODE"
expect_entries "$P/out/Fobrent.txt" Fobrent.txt.jar Fobrent.txt.jad
expect_equal "the template after Fobrent.txt" "$template" "$(sha256sum <"$P/Fobrent.jar")"
echo "ok: a source named Fobrent is refused and the template is kept"
