#!/bin/sh
# A book whose folder is already in out/ is refused: message, exit 0, the old book untouched
# and no temporary written.
. "$(dirname "$0")/lib.sh"
gui_start 96
B="$WORK/books"
mkdir -p "$B"
head -c 20000 /dev/urandom >"$B/war.txt"

# The box for a missing source, to tell it from the one expected here.
P="$WORK/program-cancel"
make_program_folder "$P"
start_program "$P"
cancel_dialog
finish_with_look "Ошибка!!!"
no_source_look=$BOX_LOOK

# case: how out/war.txt comes to be a folder
CASES="folder
link to a folder
empty folder"

while read -r name; do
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
  esac
  # Other books beside it stay as they are too.
  mkdir "$P/out/peace.txt"
  printf 'peace' >"$P/out/peace.txt/peace.txt.jar"
  before=$(folder_digest "$P")

  start_program "$P"
  choose_file "$B/war.txt"
  finish_with_look "Ошибка!!!"
  expect_equal "$name: exit code" 0 "$EXIT_CODE"
  [ "$BOX_LOOK" != "$no_source_look" ] || fail "$name: the box says the source is missing"
  [ -n "${first_look:-}" ] || first_look=$BOX_LOOK
  expect_equal "$name: the message box" "$first_look" "$BOX_LOOK"
  expect_equal "$name: program folder" "$before" "$(folder_digest "$P")"
done <<EOF
$CASES
EOF
echo "ok: an existing book folder is refused and left as it was"
