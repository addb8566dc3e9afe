#!/bin/sh
# The live-manual EPUBs (Debian's live-manual-epub, ten languages): each a book whose words are
# those of pandoc's text of it. Their spines name each chapter file many times with #fragment
# hrefs, which pandoc's EPUB reader cannot take: the reference is then pandoc's HTML reader over
# the spine's documents, each once, and a book that reads a file once per href is caught by its
# ratio.
. "$(dirname "$0")/lib.sh"
corpus_start
set -- /usr/share/doc/live-manual/epub/live-manual.*.epub
[ -f "$1" ] || fail "no live-manual EPUBs: install live-manual-epub"
for epub in "$@"; do
  name=$(basename "$epub")
  epub_reference "$name" "$epub" "$R/$name.txt"
  corpus_book "$name" "$epub" "$R/$name.txt"
done
corpus_end "live-manual EPUBs"
