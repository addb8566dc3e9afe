#!/bin/sh
# A batch: valid books, a missing file, refused ones. Each is reported on stderr and the rest go
# on; the books equal the dialog's byte for byte. Then a book that fails after the checks.
. "$(dirname "$0")/lib.sh"
cli_start_with_dialog
D="$WORK/dialog"
P="$WORK/program"
make_program_folder "$D"
make_program_folder "$P"
B="$WORK/books"
mkdir -p "$B" "$B/folder.txt"
write_text "$B/war.txt" 400
write_text "$B/peace.txt" 3
: >"$B/empty.txt"
truncate -s 2G "$B/huge.txt"
# A book folder already there is refused, and stays as it was.
mkdir -p "$P/out/old.txt"
echo mine >"$P/out/old.txt/note"
echo old >"$B/old.txt"

for book in war.txt peace.txt empty.txt; do
  expect_equal "dialog $book" 0 "$(run_conversion "$D" "$B/$book")"
done

cli "$P" "$B/war.txt" "$B/missing.txt" "$B/old.txt" "$B/folder.txt" books/peace.txt \
  "$B/huge.txt" "$B/empty.txt"
expect_equal "exit" 1 "$CODE"
# size BOOK: the size of the batch's jar of BOOK.
size() { stat -c %s "$P/out/$1/$1.jar"; }
expect_equal "stderr" "«$B/war.txt»: книга готова: «$P/out/war.txt», jar $(size war.txt) байт
fobrent: «$B/missing.txt»: Не удалось найти исходный файл
fobrent: «$B/old.txt»: Книга с таким именем уже существует: «$P/out/old.txt»; заменить её нельзя: в папке есть другие файлы: «note»
fobrent: «$B/folder.txt»: Не удалось найти исходный файл
«books/peace.txt»: книга готова: «$P/out/peace.txt», jar $(size peace.txt) байт
fobrent: «$B/huge.txt»: Исходный файл слишком велик: книга должна быть меньше 2 ГБ
«$B/empty.txt»: книга готова: «$P/out/empty.txt», jar $(size empty.txt) байт
сделано 3 из 7 книг" "$(cat "$ERR")"
[ ! -s "$OUT" ] || fail "stdout: $(cat "$OUT")"

for book in war.txt peace.txt empty.txt; do
  cmp "$D/out/$book/$book.jad" "$P/out/$book/$book.jad" || fail "$book: the descriptor differs"
  expect_same_jar "$D/out/$book/$book.jar" "$P/out/$book/$book.jar"
  expect_entries "$P/out/$book" "$book.jar" "$book.jad"
done
expect_equal "the refused book's folder" mine "$(cat "$P/out/old.txt/note")"
expect_entries "$P/out/old.txt" note
expect_entries "$P" fobrent Fobrent.jar out
expect_entries "$P/out" war.txt peace.txt empty.txt old.txt

# Quiet: only the refusals, and no summary.
rm -rf "$P/out/war.txt" "$P/out/peace.txt"
cli "$P" -q "$B/war.txt" "$B/missing.txt" --quiet "$B/peace.txt"
expect_equal "quiet: exit" 1 "$CODE"
expect_equal "quiet: stderr" "fobrent: «$B/missing.txt»: Не удалось найти исходный файл" "$(cat "$ERR")"
[ ! -s "$OUT" ] || fail "quiet: stdout: $(cat "$OUT")"
expect_entries "$P/out" war.txt peace.txt empty.txt old.txt

# Every book made: exit 0. A failure after the checks (the template gone) ends the book with the
# error and takes back what it wrote.
rm -rf "$P/out"
cli "$P" "$B/peace.txt"
expect_equal "one good book: exit" 0 "$CODE"
mv "$P/Fobrent.jar" "$WORK/template.jar"
cli "$P" "$B/war.txt"
expect_equal "no template: exit" 1 "$CODE"
expect_equal "no template: stderr" "fobrent: «$B/war.txt»: Не удалось открыть шаблон «$P/Fobrent.jar»: Нет такого файла или каталога" "$(cat "$ERR")"
expect_entries "$P" fobrent out
expect_entries "$P/out" peace.txt
echo "ok: a batch with missing, refused and failing books, the same bytes as the dialog's"
