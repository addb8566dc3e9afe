#!/bin/sh
# Documents on the command line: FB2 and EPUB become books of their text with their titles,
# whatever their extension says; a file of no text and a damaged document are refused with
# their reason, and leave nothing behind; the rest of the batch goes on.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/documents.sh"
cli_start
P="$WORK/program"
make_program_folder "$P"
B="$WORK/books"
mkdir -p "$B"
write_fb2 "$B/war.fb2"
write_epub "$B/war.epub"
write_fb2 "$B/fb2.txt"
write_epub "$B/epub.dat"
printf '%%PDF-1.4\n%%\342\343\317\323\n' >"$B/paper.pdf"
printf '<FictionBook><body><p>x</body></FictionBook>' >"$B/broken.fb2"

cli "$P" "$B/war.fb2" "$B/paper.pdf" "$B/war.epub" "$B/broken.fb2" "$B/fb2.txt" "$B/epub.dat"
expect_equal "exit" 1 "$CODE"
# size BOOK: the size of the batch's jar of BOOK.
size() { stat -c %s "$P/out/$1/$1.jar"; }
expect_equal "stderr" "«$B/war.fb2»: книга готова: «$P/out/war.fb2», jar $(size war.fb2) байт
fobrent: Файл «$B/paper.pdf» — PDF, а не книга: Fobrent делает книги из текста, FB2, EPUB, HTML, DOCX и ODT
«$B/war.epub»: книга готова: «$P/out/war.epub», jar $(size war.epub) байт
fobrent: Не удалось прочитать документ «$B/broken.fb2» (FB2): повреждённый XML, строка 1: Opening and ending tag mismatch: p line 1 and body
«$B/fb2.txt»: книга готова: «$P/out/fb2.txt», jar $(size fb2.txt) байт
«$B/epub.dat»: книга готова: «$P/out/epub.dat», jar $(size epub.dat) байт
сделано 4 из 6 книг" "$(cat "$ERR")"

book_text >"$WORK/want.txt"
book_contents >"$WORK/want.contents"
for book in war.fb2 war.epub fb2.txt epub.dat; do
  J="$P/out/$book/$book.jar"
  expect_entries "$P/out/$book" "$book.jar" "$book.jad"
  expect_equal "$book: the last entries" "$(printf '0\nsize\ncontents')" "$(unzip -Z1 "$J" | tail -n 3)"
  jar_text "$J" | cmp -s - "$WORK/want.txt" || fail "$book: the chunks are not the book's text"
  unzip -p "$J" contents | cmp -s - "$WORK/want.contents" || fail "$book: contents differ"
  grep -qx "MIDlet-Jar-URL: $book.jar" "$P/out/$book/$book.jad" || fail "$book: jad"
done
# The refused leave no book folder and no work folder.
expect_entries "$P" fobrent Fobrent.jar out
expect_entries "$P/out" war.fb2 war.epub fb2.txt epub.dat
echo "ok: FB2 and EPUB books with their contents; a PDF and a damaged FB2 refused, nothing left"
