#!/bin/sh
# --out: books land in DIR/BOOK/, DIR made when missing, also on another file system; the program
# folder keeps only its own files.
. "$(dirname "$0")/lib.sh"
cli_start
P="$WORK/program"
make_program_folder "$P"
write_text "$WORK/war.txt" 200
write_text "$WORK/peace.txt" 2

# Relative to where the program was started, not to the program folder; named as typed.
cli "$P" --out shelf war.txt
expect_equal "exit" 0 "$CODE"
expect_equal "stderr" \
  "«war.txt»: книга готова: «shelf/war.txt», jar $(stat -c %s "$WORK/shelf/war.txt/war.txt.jar") байт" "$(cat "$ERR")"
expect_entries "$WORK/shelf/war.txt" war.txt.jar war.txt.jad
unzip -tq "$WORK/shelf/war.txt/war.txt.jar" >/dev/null || fail "the jar does not test clean"
expect_entries "$P" fobrent Fobrent.jar

# The same book again is refused there; another goes beside it (--out=DIR form).
cli "$P" "--out=$WORK/shelf" war.txt peace.txt
expect_equal "again: exit" 1 "$CODE"
grep -qx "fobrent: «war.txt»: Книга с таким именем уже существует: «$WORK/shelf/war.txt»; заменить её можно с --force" "$ERR" || fail "$(cat "$ERR")"
expect_entries "$WORK/shelf" war.txt peace.txt

# A folder that cannot be made is an error naming it, and nothing is left behind.
cli "$P" --out "$WORK/no/such/shelf" peace.txt
expect_equal "no parent: exit" 1 "$CODE"
expect_equal "no parent: stderr" "fobrent: «peace.txt»: Не удалось создать папку для книг «$WORK/no/such/shelf»: нет папки «$WORK/no/such»" "$(cat "$ERR")"
# Named as typed, lexically normal: -o, a path through .., and --verbose for the kind and step.
cli "$P" -o "no/../no/such/shelf/" --verbose peace.txt
expect_equal "typed: exit" 1 "$CODE"
expect_equal "typed: stderr" "fobrent: «peace.txt»: Не удалось создать папку для книг «no/such/shelf»: нет папки «no/such» (FolderError, шаг 8: создание рабочей папки)" "$(cat "$ERR")"
[ ! -e "$WORK/no" ] || fail "no parent: something was made"
expect_entries "$P" fobrent Fobrent.jar

# --out to the source's own folder: the book's folder would be the source file itself.
cp "$WORK/peace.txt" "$WORK/shelf/peace2.txt"
cli "$P" --out "$WORK/shelf" "$WORK/shelf/peace2.txt"
expect_equal "the source's folder: exit" 1 "$CODE"
expect_equal "the source's folder: stderr" "fobrent: «$WORK/shelf/peace2.txt»: Папкой книги стал бы сам исходный файл.
Укажите для книг другую папку" "$(cat "$ERR")"
rm "$WORK/shelf/peace2.txt"

# An installed copy whose home cannot hold its folder still makes books with --out: the work is
# done in that folder.
I="$WORK/installed"
mkdir -p "$I/bin" "$I/share/fobrent"
cp "$P/fobrent" "$I/bin/fobrent"
cp "$P/Fobrent.jar" "$I/share/fobrent/Fobrent.jar"
HOME="$WORK/no/home" cli "$I/bin" --out "$WORK/installed-books" war.txt
expect_equal "no home: exit ($(cat "$ERR"))" 0 "$CODE"
expect_entries "$WORK/installed-books" war.txt
[ ! -e "$WORK/no" ] || fail "no home: something was made there"
HOME="$WORK/no/home" cli "$I/bin" war.txt
expect_equal "no home, no --out: exit" 1 "$CODE"

# Another file system, as a memory card would be: the jar and jad are copied over.
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -c %d /dev/shm)" != "$(stat -c %d "$WORK")" ]; then
  CARD=$(mktemp -d /dev/shm/fobrent-card-XXXXXX)
  cli "$P" --out "$CARD/books" war.txt
  code=$CODE
  got=$(cd "$CARD/books" 2>/dev/null && find . | sort | tr '\n' ' ')
  cmp -s "$CARD/books/war.txt/war.txt.jad" "$WORK/shelf/war.txt/war.txt.jad"
  same=$?
  rm -rf "$CARD"
  expect_equal "card: exit ($(cat "$ERR"))" 0 "$code"
  expect_equal "card: files" ". ./war.txt ./war.txt/war.txt.jad ./war.txt/war.txt.jar " "$got"
  expect_equal "card: the descriptor as on the same disk" 0 "$same"
  expect_entries "$P" fobrent Fobrent.jar
else
  echo "note: /dev/shm is no other file system here; the card case is skipped"
fi
echo "ok: --out to a folder of its own, made when missing, and on another file system"
