#!/bin/sh
# --force: a book that exists is replaced by the new one in one step once it is whole; the old
# one stays when the new one fails; only a book folder is replaced.
. "$(dirname "$0")/lib.sh"
cli_start
P="$WORK/program"
R="$WORK/reference"
make_program_folder "$P"
make_program_folder "$R"
write_text "$WORK/war.txt" 300
cli "$P" war.txt
expect_equal "first: exit" 0 "$CODE"
old_jar=$(cksum <"$P/out/war.txt/war.txt.jar")

# A new text under the same name: the book is the new text's, as a fresh start makes it.
write_text "$WORK/war.txt" 20
cli "$R" war.txt
cli "$P" --force war.txt
expect_equal "replaced: exit" 0 "$CODE"
expect_equal "replaced: stderr" \
  "«war.txt»: книга готова: «$P/out/war.txt», jar $(stat -c %s "$P/out/war.txt/war.txt.jar") байт" \
  "$(cat "$ERR")"
cmp "$R/out/war.txt/war.txt.jad" "$P/out/war.txt/war.txt.jad" || fail "replaced: the descriptor"
expect_same_jar "$R/out/war.txt/war.txt.jar" "$P/out/war.txt/war.txt.jar"
[ "$(cksum <"$P/out/war.txt/war.txt.jar")" != "$old_jar" ] || fail "replaced: the old jar is there"
expect_entries "$P/out/war.txt" war.txt.jar war.txt.jad
expect_entries "$P" fobrent Fobrent.jar out

# The new book fails: the old one stays as it was.
kept=$(cksum <"$P/out/war.txt/war.txt.jar")
mv "$P/Fobrent.jar" "$WORK/template.jar"
cli "$P" --force war.txt
mv "$WORK/template.jar" "$P/Fobrent.jar"
expect_equal "no template: exit" 1 "$CODE"
expect_equal "no template: the old book" "$kept" "$(cksum <"$P/out/war.txt/war.txt.jar")"
short=/sys/kernel/mm/transparent_hugepage/enabled
if [ -r "$short" ] && [ "$(stat -c %s "$short")" -gt "$(wc -c <"$short")" ]; then
  # A failure while writing, after the checks, over a book folder of the same name.
  mkdir "$P/out/enabled"
  echo jar >"$P/out/enabled/enabled.jar"
  echo jad >"$P/out/enabled/enabled.jad"
  cli "$P" --force "$short"
  expect_equal "short: exit" 1 "$CODE"
  grep -q "^fobrent: «$short»: ошибка FileReadError, шаг 10 " "$ERR" || fail "short: $(cat "$ERR")"
  expect_equal "short: the old book" "jar" "$(cat "$P/out/enabled/enabled.jar")"
  expect_entries "$P/out/enabled" enabled.jar enabled.jad
  expect_entries "$P" fobrent Fobrent.jar out
  rm -r "$P/out/enabled"
else
  echo "note: no /sys file shorter than its size here; the failure while writing is skipped"
fi

# Anything but a book folder under the name is refused as without --force, and stays.
mkdir -p "$WORK/shelf" "$P/out/notes.txt"
for book in file.txt link.txt notes.txt; do write_text "$WORK/$book" 2; done
echo mine >"$P/out/file.txt"
ln -s "$WORK/shelf" "$P/out/link.txt"
echo mine >"$P/out/notes.txt/notes"
cp "$P/out/war.txt/war.txt.jar" "$P/out/notes.txt/notes.txt.jar"
cli "$P" --force -j 2 file.txt link.txt notes.txt
expect_equal "not a book: exit" 1 "$CODE"
for book in file.txt link.txt notes.txt; do
  expect_equal "$book: refused" 1 "$(grep -cxF "fobrent: «$book»: Книга с таким именем уже существует" "$ERR")"
done
expect_equal "the file" mine "$(cat "$P/out/file.txt")"
expect_equal "the link" "$WORK/shelf" "$(readlink "$P/out/link.txt")"
expect_entries "$P/out/notes.txt" notes notes.txt.jar
expect_entries "$WORK/shelf"
expect_entries "$P" fobrent Fobrent.jar out

# The source is where the book's folder would be: refused, and the source stays.
cp "$WORK/war.txt" "$WORK/shelf/war.txt"
cli "$P" --force --out "$WORK/shelf" "$WORK/shelf/war.txt"
expect_equal "the source: exit" 1 "$CODE"
expect_equal "the source: stderr" "fobrent: «$WORK/shelf/war.txt»: Папкой книги стал бы сам исходный файл.
Укажите для книг другую папку" "$(cat "$ERR")"
cmp "$WORK/war.txt" "$WORK/shelf/war.txt" || fail "the source changed"
expect_entries "$WORK/shelf" war.txt
# The book folder turns into something else between the look and the exchange, and giving it
# back fails: what is in it is set aside beside the book folder, never removed with the run's
# work folder.
SHIM=${FOBRENT_FAULT_SHIM:-$(dirname "$FOBRENT_BIN")/libfobrent_fault_shim.so}
PR=$(realpath "$P")
rm -f "$WORK/stalled"
(cd "$WORK" && exec env -u DISPLAY FOBRENT_FAULT_DIR="$PR" \
  FOBRENT_FAULT_STALL_ON="renameat2 $PR/out/war.txt" FOBRENT_FAULT_STALLED="$WORK/stalled" \
  FOBRENT_FAULT_FAIL_ON="renameat2 $PR/out/war.txt" FOBRENT_FAULT_FAIL_SKIP=1 \
  LD_PRELOAD="$SHIM" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  "$P/fobrent" --force war.txt) >"$WORK/race.out" 2>&1 </dev/null &
racer=$!
i=0
while [ ! -e "$WORK/stalled" ]; do
  i=$((i + 1))
  [ $i -lt 500 ] || fail "the run never reached the exchange: $(cat "$WORK/race.out")"
  sleep 0.02
done
echo mine >"$P/out/war.txt/notes"
rm "$WORK/stalled"
code=0
wait $racer || code=$?
expect_equal "set aside: exit" 1 "$code"
aside=$(find "$P/out" -mindepth 1 -maxdepth 1 -name 'war.txt.??????')
[ -n "$aside" ] || fail "set aside: nothing beside the book folder: $(cat "$WORK/race.out")"
expect_equal "set aside: stderr" "fobrent: «war.txt»: ошибка FileMoveError, шаг 22 (перемещение книги в папку): Папка «$PR/out/war.txt» сменилась во время работы; то, что в ней было, теперь в «$aside/war.txt»" \
  "$(grep '^fobrent:' "$WORK/race.out")"
expect_equal "set aside: the user's file" mine "$(cat "$aside/war.txt/notes")"
expect_entries "$aside/war.txt" notes war.txt.jar war.txt.jad
expect_entries "$P" fobrent Fobrent.jar out
echo "ok: --force replaces a book in one step, and nothing but a book"
