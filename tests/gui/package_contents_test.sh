#!/bin/sh
# The book package byte for byte: the descriptor, the jar's entries and the chunk sizes at the
# chunk boundaries. All books go through one program folder, as a user's would.
. "$(dirname "$0")/lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"
unzip -Z1 "$P/Fobrent.jar" >"$WORK/template-entries"
[ "$(head -n 1 "$WORK/template-entries")" = META-INF/MANIFEST.MF ] ||
  fail "the template does not start with its manifest"

# source bytes: the added entries and the size file's lines
CASES="0:0 size:0
1:0 size:1
15360:0 size:15360
15361:0 1 size:15360 1
30720:0 1 size:15360 15360
30721:0 1 2 size:15360 15360 1"

while IFS=: read -r bytes entries sizes; do
  book="b$bytes.txt"
  S="$WORK/books/$book"
  head -c "$bytes" /dev/urandom | tr '\036' 'x' >"$S"
  start_program "$P"
  choose_file "$S"
  finish_with "Fobrent"
  expect_equal "$bytes bytes: exit code" 0 "$EXIT_CODE"
  J="$P/out/$book/$book.jar"

  unzip -tq "$J" >/dev/null || fail "$bytes bytes: the jar does not test clean"
  expect_equal "$bytes bytes: entries" \
    "$(cat "$WORK/template-entries"; printf '%s\n' $entries)" "$(unzip -Z1 "$J")"
  # The template's files come over unchanged, all but the manifest.
  for e in $(grep -v -e '/$' -e '^META-INF/MANIFEST.MF$' "$WORK/template-entries"); do
    [ "$(unzip -p "$J" "$e" | sha256sum)" = "$(unzip -p "$P/Fobrent.jar" "$e" | sha256sum)" ] ||
      fail "$bytes bytes: $e differs from the template's"
  done
  unzip -p "$J" META-INF/MANIFEST.MF | grep -qx "MIDlet-Name: $book$(printf '\r')" ||
    fail "$bytes bytes: the manifest does not name the book: $(unzip -p "$J" META-INF/MANIFEST.MF)"
  expect_equal "$bytes bytes: size" "$(printf '%s\r\n' $sizes | od -c)" \
    "$(unzip -p "$J" size | od -c)"
  # The chunks put together are the source again.
  for e in $entries; do [ "$e" = size ] || unzip -p "$J" "$e"; done | cmp -s - "$S" ||
    fail "$bytes bytes: the chunks do not make up the source"

  printf 'MIDlet-1: Fobrent, Fobrent.png, Fobrent\nMIDlet-Jar-Size: %d\nMIDlet-Jar-URL: %s.jar\nMIDlet-Name: %s\nMIDlet-Vendor: Zorq\nMIDlet-Version: 2.1\n\r\n' \
    "$(stat -c %s "$J")" "$book" "$book" >"$WORK/want.jad"
  cmp "$WORK/want.jad" "$P/out/$book/$book.jad" || fail "$bytes bytes: the descriptor differs"
done <<EOF
$CASES
EOF
expect_entries "$P" fobrent Fobrent.jar out
echo "ok: descriptor bytes, jar entries and chunk sizes at the chunk boundaries"
