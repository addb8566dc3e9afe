#!/bin/sh
# Documents through the window: an EPUB picked in the dialog becomes a book with its titles; a
# PDF, and through --window a damaged FB2, are refused in a box that says why, not the error box,
# end with exit code 1 as they always have, and leave nothing behind.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../cli/documents.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
B="$WORK/books"
mkdir -p "$B"
write_epub "$B/war.epub"
write_fb2 "$B/war.fb2"
printf '%%PDF-1.4\n' >"$B/paper.pdf"
printf '<FictionBook><body><p>x</body></FictionBook>' >"$B/broken.fb2"

expect_equal "EPUB: exit code" 0 "$(run_conversion "$P" "$B/war.epub")"
book_contents >"$WORK/want.contents"
unzip -p "$P/out/war.epub/war.epub.jar" contents | cmp -s - "$WORK/want.contents" ||
  fail "the EPUB's contents differ"

start_program "$P"
choose_file "$B/paper.pdf"
box=$(find_window "Ошибка!!!" 60)
expect_equal "PDF: the box" "Файл «$B/paper.pdf» — PDF, а не книга: Fobrent делает книги из текста, FB2, EPUB, HTML, DOCX и ODT" "$(box_text "$box")"
press "$box" Return
await_exit
expect_equal "PDF: exit code" 1 "$EXIT_CODE"

# Named as given, relative to the start's folder (/).
start_program "$P" --window "${B#/}/broken.fb2" "$B/war.fb2"
box=$(find_window "Ошибка!!!" 60)
expect_equal "a damaged FB2: the box" "Не удалось прочитать документ «${B#/}/broken.fb2» (FB2): повреждённый XML, строка 1: Opening and ending tag mismatch: p line 1 and body" "$(box_text "$box")"
press "$box" Return
finish_with "Fobrent"
expect_equal "--window: exit code" 1 "$EXIT_CODE"
expect_entries "$P" fobrent Fobrent.jar out
expect_entries "$P/out" war.epub war.fb2
echo "ok: a document from the dialog and --window; a PDF and a damaged FB2 refused, saying why"
