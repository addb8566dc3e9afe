# fixtures NAME...: makes each of make_fixtures.py's documents NAME in $B, its reference (pandoc's
# text of the document in UTF-8, or a text file's own text) in $R, and its book, compared.
fixtures() {
  python3 "$CORPUS_DIR/make_fixtures.py" "$B" "$@" >"$WORK/fixtures.list"
  while read -r name reader encoding; do
    doc="$B/$name"
    utf8="$R/$name.utf8"
    case $encoding in
      utf-8) cp "$doc" "$utf8" ;;
      cp1251) iconv -f WINDOWS-1251 -t UTF-8 "$doc" >"$utf8" ;;
      utf-16) iconv -f UTF-16 -t UTF-8 "$doc" >"$utf8" ;;
      # iconv -c leaves the stray bytes out (and may say so with its status).
      stray) iconv -c -f UTF-8 -t UTF-8 "$doc" >"$utf8" || [ -s "$utf8" ] ;;
      *) fail "$name: unknown encoding $encoding" ;;
    esac
    if [ "$reader" = plain ]; then
      mv "$utf8" "$R/$name.txt"
    else
      pandoc_plain "$R/$name.txt" -f "$reader" "$utf8" ||
        fail "$name: pandoc: $(cat "$WORK/pandoc.err")"
      rm -f "$utf8"
    fi
    corpus_book "$name" "$doc" "$R/$name.txt"
    rm -f "$doc"
  done <"$WORK/fixtures.list"
}
