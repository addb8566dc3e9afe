#!/bin/sh
# --force: a book that exists is replaced by the new one in one step once it is whole; the old
# one stays when the new one fails; only a book folder is replaced, also where the file system
# cannot exchange, and a run killed at any moment of it loses nothing of what stood there.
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
  grep -q "^fobrent: «$short»: Файл укоротился во время чтения «$short»: " "$ERR" || fail "short: $(cat "$ERR")"
  expect_equal "short: the old book" "jar" "$(cat "$P/out/enabled/enabled.jar")"
  expect_entries "$P/out/enabled" enabled.jar enabled.jad
  expect_entries "$P" fobrent Fobrent.jar out
  rm -r "$P/out/enabled"
else
  echo "note: no /sys file shorter than its size here; the failure while writing is skipped"
fi

# A book in volumes is a book too: --force replaces it with one jar, and one jar with volumes.
cli "$P" --force --max-jar 24K war.txt
expect_equal "volumes over one jar: exit" 0 "$CODE"
expect_entries "$P/out/war.txt" war.txt.1.jar war.txt.1.jad
cp "$P/out/war.txt/war.txt.1.jar" "$P/out/war.txt/war.txt.2.jar"
cp "$P/out/war.txt/war.txt.1.jad" "$P/out/war.txt/war.txt.2.jad"
cli "$P" --force war.txt
expect_equal "one jar over volumes: exit" 0 "$CODE"
expect_entries "$P/out/war.txt" war.txt.jar war.txt.jad
cmp "$R/out/war.txt/war.txt.jad" "$P/out/war.txt/war.txt.jad" || fail "over volumes: the descriptor"
expect_entries "$P" fobrent Fobrent.jar out

# Anything but a book folder under the name is refused as without --force, and stays.
mkdir -p "$WORK/shelf" "$P/out/notes.txt"
for book in file.txt link.txt notes.txt; do write_text "$WORK/$book" 2; done
echo mine >"$P/out/file.txt"
ln -s "$WORK/shelf" "$P/out/link.txt"
echo mine >"$P/out/notes.txt/notes"
cp "$P/out/war.txt/war.txt.jar" "$P/out/notes.txt/notes.txt.jar"
cli "$P" --force -j 2 file.txt link.txt notes.txt
expect_equal "not a book: exit" 1 "$CODE"
# Each refusal says why.
while IFS='|' read -r book why; do
  expect_equal "$book: refused" 1 "$(grep -cxF "fobrent: «$book»: Книга с таким именем уже существует: «$P/out/$book»; заменить её нельзя: $why" "$ERR")"
done <<'EOF'
file.txt|это файл
link.txt|это ссылка
notes.txt|в папке есть другие файлы: «notes»
EOF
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
# The moments of the replacement, reached through the fault shim: faulty SETTING... starts
# "--force --verbose war.txt" under it in the background (RUN), stalled waits until it stalls at the chosen
# call, go_on lets it go on, ended waits for it (CODE, its messages in SAID with the work
# folder's random name as XXXXXX), killed ends it as a power cut would.
SHIM=${FOBRENT_FAULT_SHIM:-$(dirname "$FOBRENT_BIN")/libfobrent_fault_shim.so}
PR=$(realpath "$P")
faulty() {
  rm -f "$WORK/stalled"
  (cd "$WORK" && exec env -u DISPLAY FOBRENT_FAULT_DIR="$PR" FOBRENT_FAULT_STALLED="$WORK/stalled" \
    "$@" LD_PRELOAD="$SHIM" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$P/fobrent" --force --verbose war.txt) >"$WORK/race.out" 2>&1 </dev/null &
  RUN=$!
}
stalled() {
  i=0
  while [ ! -e "$WORK/stalled" ]; do
    i=$((i + 1))
    [ $i -lt 500 ] && kill -0 $RUN 2>/dev/null || fail "the run never stalled: $(cat "$WORK/race.out")"
    sleep 0.02
  done
}
go_on() {
  rm "$WORK/stalled"
}
ended() {
  CODE=0
  wait $RUN || CODE=$?
  SAID=$(grep '^fobrent:' "$WORK/race.out" | sed -e "s|/\.fobrent-[^/]*/|/.fobrent-XXXXXX/|g") || true
}
killed() {
  kill -9 $RUN
  wait $RUN 2>/dev/null || true
}
# book_aside: the one folder set aside beside the book folder (ASIDE), or a failure.
book_aside() {
  ASIDE=$(find "$P/out" -mindepth 1 -maxdepth 1 -name 'war.txt.??????')
  [ -n "$ASIDE" ] && [ "$(echo "$ASIDE" | wc -l)" = 1 ] ||
    fail "$1: not one folder beside the book folder: [$ASIDE] $(cat "$WORK/race.out")"
}
# at_giving_back: a run whose old book gets a file of the user's (notes) after the look, stalled
# as it gives that folder back.
at_giving_back() {
  an_old_book
  faulty FOBRENT_FAULT_STALL_ON="renameat2 $PR/out/war.txt" FOBRENT_FAULT_STALL_TIMES=2
  stalled
  echo mine >"$PLACE/notes"
  go_on
  stalled
}
# aside_by_next_start WHAT ENTRY...: the next start sets what the run left aside beside the book
# folder (book_aside), holding ENTRY..., and leaves nothing else of the run.
aside_by_next_start() {
  what=$1
  shift
  cli "$P" other.txt
  expect_equal "$what, the next start: exit" 0 "$CODE"
  book_aside "$what, the next start"
  expect_entries "$ASIDE/war.txt" "$@"
  expect_entries "$P" fobrent Fobrent.jar out
}
# nothing_aside WHAT: fails when anything was set aside beside the book folder.
nothing_aside() {
  [ -z "$(find "$P/out" -mindepth 1 -maxdepth 1 -name 'war.txt.??????')" ] ||
    fail "$1: set aside: $(ls -A "$P/out")"
}
# an_old_book: the book folder holds a book of the program's, its jar marked as the old one.
an_old_book() {
  rm -rf "$P/out/war.txt"
  cp -r "$R/out/war.txt" "$P/out/war.txt"
  echo old >"$P/out/war.txt/war.txt.jar"
}
# old_in_place WHAT STDERR ENTRY...: the run failed, saying STDERR, and the book folder holds the
# old book and ENTRY... as before; nothing else of the run is left.
old_in_place() {
  expect_equal "$1: exit" 1 "$CODE"
  expect_equal "$1: stderr" "$2" "$SAID"
  what=$1
  shift 2
  expect_entries "$PLACE" "$@"
  expect_equal "$what: the old jar" old "$(cat "$PLACE/war.txt.jar")"
  expect_entries "$P" fobrent Fobrent.jar out
}
# new_in_place WHAT: the run made the book, saying so, and the book folder holds the new book
# alone; nothing else of the run is left, nothing set aside.
new_in_place() {
  expect_equal "$1: exit" 0 "$CODE"
  expect_equal "$1: stderr" \
    "«war.txt»: книга готова: «$PR/out/war.txt», jar $(stat -c %s "$PLACE/war.txt.jar") байт" \
    "$(cat "$WORK/race.out")"
  expect_same_jar "$R/out/war.txt/war.txt.jar" "$PLACE/war.txt.jar"
  expect_entries "$PLACE" war.txt.jar war.txt.jad
  expect_entries "$P" fobrent Fobrent.jar out
  nothing_aside "$1"
}
write_text "$WORK/other.txt" 2
PLACE="$P/out/war.txt"
MOVE="(FileMoveError, шаг 22: перемещение книги в папку)"

# The note of what is replaced cannot be written or flushed (a full disk, a broken device): the
# run fails before anything moves, saying so, and the old book stays. (The '*' of the last
# fault makes it a pattern, for the work folder itself.)
WRITE="(FileWriteError, шаг 22: перемещение книги в папку)"
while IFS='|' read -r fault file reason; do
  an_old_book
  faulty FOBRENT_FAULT_FAIL_ON="$fault"
  ended
  old_in_place "the note, $fault" "fobrent: «war.txt»: Не удалось записать файл «$PR/.fobrent-XXXXXX/$file»: $reason $WRITE" \
    war.txt.jar war.txt.jad
done <<EOF
write $PR/.fobrent-*/replacing.new|replacing.new|На устройстве не осталось свободного места
fsync $PR/.fobrent-*/replacing.new|replacing.new|Ошибка ввода/вывода
renameat $PR/.fobrent-*/replacing|replacing|Ошибка ввода/вывода
fsync $PR*/.fobrent-??????|replacing|Ошибка ввода/вывода
EOF

# The book folder turns into something else between the look and the exchange, and giving it
# back fails: what is in it is set aside beside the book folder, never removed with the run's
# work folder.
an_old_book
faulty FOBRENT_FAULT_STALL_ON="renameat2 $PR/out/war.txt" \
  FOBRENT_FAULT_FAIL_ON="renameat2 $PR/out/war.txt" FOBRENT_FAULT_FAIL_SKIP=1
stalled
echo mine >"$PLACE/notes"
go_on
ended
expect_equal "set aside: exit" 1 "$CODE"
book_aside "set aside"
expect_equal "set aside: stderr" "fobrent: «war.txt»: Папка «$PR/out/war.txt» сменилась во время работы; то, что в ней было, теперь в «$ASIDE/war.txt» $MOVE" "$SAID"
expect_equal "set aside: the user's file" mine "$(cat "$ASIDE/war.txt/notes")"
expect_equal "set aside: the old jar" old "$(cat "$ASIDE/war.txt/war.txt.jar")"
expect_entries "$ASIDE/war.txt" notes war.txt.jar war.txt.jad
expect_entries "$P" fobrent Fobrent.jar out
rm -r "$ASIDE"

# Setting aside fails too: it stays in the run's work folder, which says so, and the next start
# sets it aside.
an_old_book
faulty FOBRENT_FAULT_STALL_ON="renameat2 $PR/out/war.txt" \
  FOBRENT_FAULT_FAIL_ON="renameat2 $PR/out/war.txt*" FOBRENT_FAULT_FAIL_SKIP=1 FOBRENT_FAULT_FAIL_TIMES=2
stalled
echo mine >"$PLACE/notes"
go_on
ended
expect_equal "kept: exit" 1 "$CODE"
expect_equal "kept: stderr" "fobrent: «war.txt»: Папка «$PR/out/war.txt» сменилась во время работы; то, что в ней было, осталось в «$PR/.fobrent-XXXXXX/book»: Ошибка ввода/вывода $MOVE" "$SAID"
expect_equal "kept: the user's file" mine "$(cat "$PR"/.fobrent-*/book/notes)"
aside_by_next_start kept notes war.txt.jar war.txt.jad
expect_equal "kept, the next start: the old jar" old "$(cat "$ASIDE/war.txt/war.txt.jar")"
rm -r "$ASIDE" "$P/out/other.txt"

# The new book is deleted and a folder of the user's made in its place while the old one goes
# back: the user's folder comes into the run's work folder, and stays there for the next start
# to set aside. On ext4 a new folder takes the lowest free number, very likely the one the new
# book had: folders are made beside it until one has that number, if one does.
at_giving_back
number=$(stat -c %i "$PLACE")
rm -r "$PLACE"
mkdir "$P/out/many"
i=0
while [ $i -lt 20 ] && [ -z "$(find "$P/out/many" -inum "$number")" ]; do
  (cd "$P/out/many" && mkdir $(seq -f "$i.%g" 100))
  i=$((i + 1))
done
reused=$(find "$P/out/many" -inum "$number")
if [ -n "$reused" ]; then mv "$reused" "$PLACE"; else mkdir "$PLACE"; fi
rm -r "$P/out/many"
echo mine >"$PLACE/new"
go_on
ended
expect_equal "the user's new folder: exit" 1 "$CODE"
expect_equal "the user's new folder: stderr" "fobrent: «war.txt»: Книга с таким именем уже существует: «$PR/out/war.txt»; заменить её нельзя: в папке есть другие файлы: «notes»" "$SAID"
expect_entries "$PLACE" notes war.txt.jar war.txt.jad
expect_equal "the user's new folder: kept" mine "$(cat "$PR"/.fobrent-*/book/new)"
aside_by_next_start "the user's new folder" new
rm -r "$ASIDE" "$P/out/other.txt"

# Killed between the exchange and the look at what came out: the next start keeps what stood
# there, set aside, and lets the new book be.
at_giving_back
killed
aside_by_next_start killed notes war.txt.jar war.txt.jad
expect_equal "killed: the user's file" mine "$(cat "$ASIDE/war.txt/notes")"
expect_equal "killed: the old jar" old "$(cat "$ASIDE/war.txt/war.txt.jar")"
expect_same_jar "$R/out/war.txt/war.txt.jar" "$PLACE/war.txt.jar"
rm -r "$ASIDE" "$P/out/other.txt"

# Killed once the book is in place and the old one proved a book: the next start takes the old
# one with the dead run's work folder.
an_old_book
faulty FOBRENT_FAULT_STALL_ON="fsync $PR/out"
stalled
killed
cli "$P" other.txt
expect_equal "killed in place: the next start" 0 "$CODE"
nothing_aside "killed in place"
expect_same_jar "$R/out/war.txt/war.txt.jar" "$PLACE/war.txt.jar"
expect_entries "$P" fobrent Fobrent.jar out
rm -r "$P/out/other.txt"

# A file system that cannot exchange: the old book moves into the work folder first, then the new
# one takes its place.
for err in 22 38; do
  an_old_book
  faulty FOBRENT_FAULT_NO_EXCHANGE=$err
  ended
  new_in_place "no exchange ($err)"
done

# ... and a folder that changed meanwhile goes back to its place.
an_old_book
faulty FOBRENT_FAULT_NO_EXCHANGE=22 FOBRENT_FAULT_STALL_ON="renameat2 $PR/out/war.txt"
stalled
echo mine >"$PLACE/notes"
go_on
ended
old_in_place "no exchange, changed" "fobrent: «war.txt»: Книга с таким именем уже существует: «$PR/out/war.txt»; заменить её нельзя: в папке есть другие файлы: «notes»" \
  notes war.txt.jar war.txt.jad

# ... and one gone meanwhile leaves nothing to replace: the new book takes its place.
an_old_book
faulty FOBRENT_FAULT_NO_EXCHANGE=22 FOBRENT_FAULT_STALL_ON="/replaced"
stalled
rm -r "$PLACE"
go_on
ended
new_in_place "no exchange, gone"

# ... the new book failing to take its place puts the old one back, and says why.
an_old_book
faulty FOBRENT_FAULT_NO_EXCHANGE=22 FOBRENT_FAULT_FAIL_ON="renameat2 $PR/out/war.txt" \
  FOBRENT_FAULT_FAIL_SKIP=1
ended
old_in_place "no exchange, failed" "fobrent: «war.txt»: Не удалось переместить «$PR/.fobrent-XXXXXX/book» в «$PR/out/war.txt»: Ошибка ввода/вывода $MOVE" \
  war.txt.jar war.txt.jad

# ... killed between the two moves, the next start puts the old folder back in its place.
an_old_book
faulty FOBRENT_FAULT_NO_EXCHANGE=22 FOBRENT_FAULT_STALL_ON="renameat2 $PR/out/war.txt" \
  FOBRENT_FAULT_STALL_TIMES=2
stalled
echo mine >"$PLACE/notes"
go_on
stalled # the new book's move into place
killed
[ ! -e "$PLACE" ] || fail "killed between the moves: the book folder is there"
cli "$P" other.txt
expect_equal "killed between the moves: the next start" 0 "$CODE"
expect_entries "$PLACE" notes war.txt.jar war.txt.jad
expect_equal "killed between the moves: the old jar" old "$(cat "$PLACE/war.txt.jar")"
nothing_aside "killed between the moves"
expect_entries "$P" fobrent Fobrent.jar out
echo "ok: --force replaces a book in one step, and nothing but a book"
