#!/bin/sh
# Books from outside the program folder with names that need care: everything lands in
# out/NAME/ under the program folder, named after the source, and no temporary is left. A typed
# name with quotes in it is one name, not a list of them.
. "$(dirname "$0")/lib.sh"
gui_start 96
B="$WORK/books shelf"
mkdir -p "$B"

NAMES='my book.txt
Война и мир.txt
ёж
a.b.c.txt
 lead and trail .txt
say "hi".txt
a"b.txt
"quoted"'
map_keys "$NAMES"

while IFS= read -r name; do
  P="$WORK/program"
  rm -rf "$P"
  make_program_folder "$P"
  head -c 10000 /dev/urandom | tr -d '\036' >"$B/$name"

  start_program "$P"
  choose_file "$B/$name"
  finish_with "Fobrent"
  expect_equal "'$name': exit code" 0 "$EXIT_CODE"
  expect_entries "$P" fobrent Fobrent.jar out
  expect_entries "$P/out" "$name"
  expect_entries "$P/out/$name" "$name.jar" "$name.jad"
  jad="$P/out/$name/$name.jad"
  # Spaces at the start are escaped, as a phone would trim them off the value.
  lead=${name%%[! ]*}
  url=$(printf '%s' "$lead" | sed 's/ /%20/g')${name#"$lead"}.jar
  grep -qxF "MIDlet-Jar-URL: $url" "$jad" || fail "'$name': no Jar-URL line in $(cat "$jad")"
  grep -qxF "MIDlet-Name: $name" "$jad" || fail "'$name': no Name line in $(cat "$jad")"
  # The book holds this source, not another one.
  unzip -p "$P/out/$name/$name.jar" 0 | cmp -s - "$B/$name" || fail "'$name': chunk 0 differs"
done <<EOF
$NAMES
EOF
# The source's folder gains nothing.
got=$(cd "$B" && find . -mindepth 1 | wc -l)
expect_equal "files beside the sources" 8 "$got"
echo "ok: book names with spaces, Cyrillic letters, quotes, no extension and several dots"
