#!/bin/sh
# Large HTML manuals: nettle's (one page, texinfo), Node.js's whole API in one page (6 MB), and
# live-manual's whole-manual pages in every language with two of its chapter pages; each a book
# whose words are those of pandoc's text of it.
. "$(dirname "$0")/lib.sh"
corpus_start
L=/usr/share/doc/live-manual/html
set -- /usr/share/doc/nettle-dev/nettle.html /usr/share/doc/nodejs/api/all.html \
  "$L"/live-manual.*.html "$L/live-manual/the-basics.en.html" \
  "$L/live-manual/customizing-package-installation.ja.html"
for page in "$@"; do
  [ -f "$page" ] || fail "no $page: install nettle-dev, nodejs-doc and live-manual-html"
done
for page in "$@"; do
  name=$(basename "$page")
  pandoc_plain "$R/$name.txt" -f html "$page" || fail "$name: pandoc: $(cat "$WORK/pandoc.err")"
  corpus_book "$name" "$page" "$R/$name.txt"
done
corpus_end "HTML manuals"
