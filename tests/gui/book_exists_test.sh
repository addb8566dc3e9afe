#!/bin/sh
# A book whose folder is already in out/ is refused: the box names the folder, exit 0, the old
# book untouched and no temporary written. Where the folder holds a book (one jar or volumes),
# "Заменить" replaces it as --force does; anything else under the name the box says why it stays.
. "$(dirname "$0")/lib.sh"
gui_start 96
B="$WORK/books"
mkdir -p "$B"
seq 1 5000 >"$B/war.txt" # two chunks

# expect_exists_box WHAT FOLDER [WHY]: waits for M2 and fails unless it names FOLDER (and says
# WHY it may not be replaced); sets BOX.
expect_exists_box() {
  BOX=$(find_window "Ошибка!!!" 60)
  want="Книга с таким именем уже существует
$2"
  [ -z "${3:-}" ] || want="$want
Заменить её нельзя: $3"
  expect_equal "$1: the box" "$want" "$(box_text "$BOX")"
}

# Not a book: the box says why, and its last button is its only one, OK.
# case: how out/war.txt comes to be there|why it stays
CASES="folder|в папке есть другие файлы: «notes»
link to a folder|это ссылка
empty folder|папка пуста
half a book|в папке нет «war.txt.jad»
file|это файл"

while IFS='|' read -r name why; do
  P="$WORK/program-$(echo "$name" | tr ' ' -)"
  make_program_folder "$P"
  mkdir -p "$P/out"
  case $name in
    folder)
      mkdir "$P/out/war.txt"
      printf 'old jar' >"$P/out/war.txt/war.txt.jar"
      printf 'old jad' >"$P/out/war.txt/war.txt.jad"
      printf 'notes' >"$P/out/war.txt/notes"
      ;;
    "link to a folder")
      mkdir "$P/elsewhere"
      printf 'old jar' >"$P/elsewhere/war.txt.jar"
      ln -s ../elsewhere "$P/out/war.txt"
      ;;
    "empty folder") mkdir "$P/out/war.txt" ;;
    "half a book")
      mkdir "$P/out/war.txt"
      printf 'old jar' >"$P/out/war.txt/war.txt.jar"
      ;;
    file) printf 'mine' >"$P/out/war.txt" ;;
  esac
  # Other books beside it stay as they are too.
  mkdir "$P/out/peace.txt"
  printf 'peace' >"$P/out/peace.txt/peace.txt.jar"
  before=$(folder_digest "$P")

  start_program "$P"
  choose_file "$B/war.txt"
  expect_exists_box "$name" "$P/out/war.txt/" "$why"
  click_last_button "$BOX"
  await_exit
  expect_equal "$name: exit code" 0 "$EXIT_CODE"
  expect_equal "$name: program folder" "$before" "$(folder_digest "$P")"
done <<EOF
$CASES
EOF

# A book, of one jar or of volumes: OK leaves it as it is...
# case: what out/war.txt holds
CASES="war.txt.jar war.txt.jad
war.txt.1.jar war.txt.1.jad war.txt.2.jar war.txt.2.jad"
P="$WORK/program-book"
make_program_folder "$P"
while read -r files; do
  rm -rf "$P/out"
  mkdir -p "$P/out/war.txt"
  for f in $files; do printf 'old' >"$P/out/war.txt/$f"; done
  before=$(folder_digest "$P")
  start_program "$P"
  choose_file "$B/war.txt"
  expect_exists_box "[$files]" "$P/out/war.txt/"
  press "$BOX" Return
  await_exit
  expect_equal "[$files], OK: exit code" 0 "$EXIT_CODE"
  expect_equal "[$files], OK: program folder" "$before" "$(folder_digest "$P")"

  # ...and "Заменить", the last button, makes the book anew in its place.
  start_program "$P"
  choose_file "$B/war.txt"
  expect_exists_box "[$files]" "$P/out/war.txt/"
  click_last_button "$BOX"
  finish_with "Fobrent"
  expect_equal "[$files], replaced: exit code" 0 "$EXIT_CODE"
  expect_entries "$P" fobrent Fobrent.jar out
  expect_entries "$P/out" war.txt
  expect_entries "$P/out/war.txt" war.txt.jar war.txt.jad
  expect_equal "[$files], replaced: the book" "$(sha256sum <"$B/war.txt")" \
    "$(unzip -p "$P/out/war.txt/war.txt.jar" 0 1 | sha256sum)"
done <<EOF
$CASES
EOF
echo "ok: an existing book folder is named and refused; a book in it is replaced on request"
