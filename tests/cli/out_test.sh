#!/bin/sh
# --out: books land in DIR/BOOK/, DIR made when missing, also on another file system; the program
# folder keeps only its own files.
. "$(dirname "$0")/lib.sh"
cli_start
P="$WORK/program"
make_program_folder "$P"
write_text "$WORK/war.txt" 200
write_text "$WORK/peace.txt" 2

# Relative to where the program was started, not to the program folder.
cli "$P" --out shelf war.txt
expect_equal "exit" 0 "$CODE"
expect_equal "stderr" "«war.txt»: книга готова: «$WORK/shelf/war.txt»" "$(cat "$ERR")"
expect_entries "$WORK/shelf/war.txt" war.txt.jar war.txt.jad
unzip -tq "$WORK/shelf/war.txt/war.txt.jar" >/dev/null || fail "the jar does not test clean"
expect_entries "$P" fobrent Fobrent.jar

# The same book again is refused there; another goes beside it (--out=DIR form).
cli "$P" "--out=$WORK/shelf" war.txt peace.txt
expect_equal "again: exit" 1 "$CODE"
grep -qx "fobrent: «war.txt»: Книга с таким именем уже существует" "$ERR" || fail "$(cat "$ERR")"
expect_entries "$WORK/shelf" war.txt peace.txt

# A folder that cannot be made is an error naming it, and nothing is left behind.
cli "$P" --out "$WORK/no/such/shelf" peace.txt
expect_equal "no parent: exit" 1 "$CODE"
grep -q "^fobrent: «peace.txt»: ошибка FolderError, шаг 15 (создание папок): .*«$WORK/no/such/shelf»" \
  "$ERR" || fail "no parent: $(cat "$ERR")"
[ ! -e "$WORK/no" ] || fail "no parent: something was made"
expect_entries "$P" fobrent Fobrent.jar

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
