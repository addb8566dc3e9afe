#!/bin/sh
# The file dialog: sized for the screen's density, books (text and documents) first, and opened where the last
# book was taken from (the program folder on the first start, and again once that folder is gone).
. "$(dirname "$0")/lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
B="$WORK/books"
mkdir -p "$B"
printf 'В папке программы.\n' >"$P/first.txt"
printf 'Война.\n' >"$B/war.txt"
printf 'Мир.\n' >"$B/peace.txt"

# expect_book_of SOURCE: fails unless the last start made the book of SOURCE.
expect_book_of() {
  name=$(basename "$1")
  expect_equal "the book of $1" "$(cat "$1")" "$(unzip -p "$P/out/$name/$name.jar" 0)"
}

# The first start: a bare name resolves in the program folder. The dialog is 780 x 440 here.
start_program "$P"
dialog=$(find_window "Открыть")
eval "$(xdotool getwindowgeometry --shell "$dialog")"
expect_equal "the dialog's size at 96 dpi" "780x440" "${WIDTH}x$HEIGHT"
type_name "$dialog" first.txt
finish_with "Fobrent"
expect_equal "first start: exit code" 0 "$EXIT_CODE"
expect_book_of "$P/first.txt"

# A book taken from another folder: the next start opens there.
expect_equal "war.txt: exit code" 0 "$(run_conversion "$P" "$B/war.txt")"
grep -qxF "lastFolder=$B" "$HOME/.config/fobrent/fobrent.conf" ||
  fail "the folder is not remembered: $(cat "$HOME/.config/fobrent/fobrent.conf" 2>&1)"
expect_equal "peace.txt, a bare name: exit code" 0 "$(run_conversion "$P" peace.txt)"
expect_book_of "$B/peace.txt"

# Books first: in a folder with another file before it, the list's first entry is the book, here
# an FB2, which becomes a book with its titles. The list lies before the name field; Home picks
# its first entry and Return takes it.
printf 'не текст\n' >"$B/a-notes.dat"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<FictionBook><body><section><title><p>Глава</p></title><p>Текст.</p></section></body></FictionBook>\n' >"$B/b-tale.fb2"
rm -rf "$P/out"
start_program "$P"
dialog=$(find_window "Открыть")
press "$dialog" shift+Tab
sleep 0.3
xdotool key --clearmodifiers End Home
sleep 0.3
xdotool key --clearmodifiers Return
finish_with "Fobrent"
expect_entries "$P/out" b-tale.fb2
expect_equal "the FB2's contents" "0 $(printf 'Глава\r' | iconv -f UTF-8 -t WINDOWS-1251)" \
  "$(unzip -p "$P/out/b-tale.fb2/b-tale.fb2.jar" contents)"

# The remembered folder gone: the program folder again.
rm -rf "$B"
rm -rf "$P/out"
expect_equal "gone: exit code" 0 "$(run_conversion "$P" first.txt)"
expect_book_of "$P/first.txt"
# At 144 dpi, where the font measures 20 pixels instead of 13, the dialog grows with it.
echo "Xft.dpi: 144" | xrdb -merge
start_program "$P"
dialog=$(find_window "Открыть")
eval "$(xdotool getwindowgeometry --shell "$dialog")"
expect_equal "the dialog's size at 144 dpi" "1200x676" "${WIDTH}x$HEIGHT"
cancel_dialog
finish_with "Ошибка!!!"
echo "ok: the dialog's size, the books filter and remembered folder"
