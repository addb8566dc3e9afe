#!/bin/sh
# pandoc's FB2, DOCX, ODT and EPUB of two real documents, made here: the English live-manual
# EPUB (its spine documents, each once, as pandoc cannot read the EPUB itself) and nettle's
# manual. Each a book whose words are those of pandoc's text of the converted document.
. "$(dirname "$0")/lib.sh"
corpus_start
EPUB=/usr/share/doc/live-manual/epub/live-manual.en.epub
NETTLE=/usr/share/doc/nettle-dev/nettle.html
[ -f "$EPUB" ] || fail "no $EPUB: install live-manual-epub"
[ -f "$NETTLE" ] || fail "no $NETTLE: install nettle-dev"
python3 "$CORPUS_DIR/epub_spine.py" "$EPUB" "$WORK/en-spine" >"$WORK/spine.list"
for source in live-manual.en nettle; do
  for format in fb2 docx odt epub; do
    name=$source.pandoc.$format
    doc="$B/$name"
    if [ "$source" = nettle ]; then
      pandoc -f html -t "$format" -o "$doc" "$NETTLE"
    else
      # shellcheck disable=SC2046
      pandoc -f html -t "$format" -o "$doc" $(cat "$WORK/spine.list")
    fi
    if [ "$format" = fb2 ]; then
      # pandoc's FB2 reader drops the text its writer puts directly in sections.
      echo "$name: the reference is the text of its bodies, which pandoc's FB2 reader does not keep whole"
      python3 "$CORPUS_DIR/fb2_text.py" "$doc" "$R/$name.txt"
    else
      pandoc_plain "$R/$name.txt" -f "$format" "$doc" ||
        fail "$name: pandoc cannot read its own: $(cat "$WORK/pandoc.err")"
    fi
    corpus_book "$name" "$doc" "$R/$name.txt"
  done
done
corpus_end "pandoc conversions"
