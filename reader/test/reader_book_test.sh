#!/bin/sh
# Books the real converter makes, opened in the reader's test runtime: UTF-8, Windows-1251 and
# KOI8-R sources, each read to the end at three screen sizes.
# Needs FOBRENT_BIN, FOBRENT_WINDOW_MODULE, FOBRENT_DOCUMENT_MODULE, FOBRENT_TEMPLATE,
# FOBRENT_SOURCE, READER_TEST_CLASSES and JAVA.
. "$FOBRENT_SOURCE/tests/gui/lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"

i=0
: >"$WORK/books/utf8.txt"
while [ $i -lt 300 ]; do
  printf 'Глава %d. Всё смешалось в доме Облонских; жена узнала, что муж был в связи с бывшею в их доме француженкой-гувернанткой.\r\n' $i
  printf 'Строка %d: «ёлка», ЩУКА и съешь же ещё этих мягких французских булок, да выпей чаю.\r\n\r\n' $i
  i=$((i + 1))
done >>"$WORK/books/utf8.txt"
iconv -f UTF-8 -t WINDOWS-1251 "$WORK/books/utf8.txt" >"$WORK/books/cp1251.txt"
# KOI8-R has no « »: plain quotes there
sed 's/[«»]/"/g' "$WORK/books/utf8.txt" | iconv -f UTF-8 -t KOI8-R >"$WORK/books/koi8.txt"

for pair in utf8:UTF-8 cp1251:windows-1251 koi8:KOI8-R; do
  book=${pair%%:*}.txt
  start_program "$P"
  choose_file "$WORK/books/$book"
  finish_with "Fobrent"
  expect_equal "$book: exit code" 0 "$EXIT_CODE"
  "$JAVA" -Djava.awt.headless=true -cp "$READER_TEST_CLASSES" ReaderTest package \
    "$P/out/$book/$book.jar" "$WORK/reader" "$WORK/books/$book" "${pair#*:}" ||
    fail "$book: the reader does not show the book as it is"
done
echo "ok: converted books read right in the reader"
