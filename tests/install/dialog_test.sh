#!/bin/sh
# The installed program's dialog: its first start makes ~/Fobrent, the dialog opens there, and
# the book lands in ~/Fobrent/out/; the install tree is left as it was.
. "$(dirname "$0")/../gui/lib.sh"
gui_start 96
PREFIX="$WORK/prefix"
cmake --install "$FOBRENT_BUILD" --prefix "$PREFIX" >"$WORK/install.log" ||
  fail "install failed: $(cat "$WORK/install.log")"
tree=$(cd "$PREFIX" && find . | sort)

# The first start, cancelled: the folder is made, and nothing else.
start_program "$PREFIX/bin"
cancel_dialog
finish_with "Ошибка!!!"
expect_equal "cancelled: exit code" 0 "$EXIT_CODE"
expect_entries "$HOME/Fobrent"

# A bare name typed into the dialog resolves in the folder it opened in.
printf 'Книга в папке программы.\n' >"$HOME/Fobrent/book.txt"
expect_equal "exit code" 0 "$(run_conversion "$PREFIX/bin" book.txt)"
expect_entries "$HOME/Fobrent" book.txt out
expect_entries "$HOME/Fobrent/out/book.txt" book.txt.jar book.txt.jad
expect_equal "the book's text" "$(cat "$HOME/Fobrent/book.txt")" \
  "$(unzip -p "$HOME/Fobrent/out/book.txt/book.txt.jar" 0)"
expect_equal "the install tree" "$tree" "$(cd "$PREFIX" && find . | sort)"
echo "ok: the installed dialog works in ~/Fobrent"
