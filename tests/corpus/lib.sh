# Shared helpers for the corpus tests: real documents no one here wrote, each made into a book
# on the command line and its words compared with pandoc's plain text of the same document
# (compare_words.py). Every document gets its line of figures whatever the result; the test
# fails at its end, in corpus_end, when any document failed.
. "$(dirname "$0")/../cli/lib.sh"
. "$(dirname "$0")/../cli/documents.sh"
CORPUS_DIR=$(cd "$(dirname "$0")" && pwd)

# corpus_start: $WORK with a program folder $P, a folder $B for the documents the test makes
# and $R for the references.
corpus_start() {
  cli_start
  P="$WORK/program"
  make_program_folder "$P"
  B="$WORK/documents"
  R="$WORK/references"
  mkdir -p "$B" "$R"
  CORPUS_RUN=0
  CORPUS_FAILED=
}

# corpus_fail NAME REASON: counts NAME among the failed and says why.
corpus_fail() {
  echo "$1: FAIL: $2"
  CORPUS_FAILED="$CORPUS_FAILED $1"
}

# pandoc_plain OUT [PANDOC_ARG...]: pandoc's plain text, unwrapped, into OUT; fails as pandoc
# does, its message in $WORK/pandoc.err.
pandoc_plain() {
  out=$1
  shift
  pandoc -t plain --wrap=none -o "$out" "$@" 2>"$WORK/pandoc.err"
}

# spine_reference NAME EPUB OUT: pandoc's HTML reader over the EPUB's spine documents, in spine
# order and each once, into OUT.
spine_reference() {
  spine="$WORK/spine/$1"
  rm -rf "$spine"
  python3 "$CORPUS_DIR/epub_spine.py" "$2" "$spine" >"$WORK/spine.list"
  : >"$3"
  while read -r page; do
    pandoc -f html -t plain --wrap=none "$page" >>"$3" || fail "$1: pandoc cannot read $page"
    echo >>"$3"
  done <"$WORK/spine.list"
}

# epub_reference NAME EPUB OUT: pandoc's plain text of the EPUB into OUT, or where pandoc's EPUB
# reader cannot take it (says so) that of its spine documents.
epub_reference() {
  if ! pandoc_plain "$3" -f epub "$2"; then
    echo "$1: pandoc cannot read it ($(head -n 1 "$WORK/pandoc.err")); the reference is pandoc's HTML reader over its spine documents, each once"
    spine_reference "$1" "$2" "$3"
  fi
}

# corpus_book NAME FILE REFERENCE: makes the book of FILE with `fobrent -q --out`, checks that
# the run ended with 0 and left the jar, and compares the book's words with REFERENCE's.
corpus_book() {
  CORPUS_RUN=$((CORPUS_RUN + 1))
  book=$(basename "$2")
  out="$WORK/books/$CORPUS_RUN"
  mkdir -p "$out"
  cli "$P" -q --out "$out" "$2"
  jar="$out/$book/$book.jar"
  if [ "$CODE" -ne 0 ]; then
    corpus_fail "$1" "exit $CODE: $(tr '\n' ' ' <"$ERR")"
  elif [ ! -f "$jar" ]; then
    corpus_fail "$1" "no jar $jar"
  elif [ -s "$ERR" ]; then
    corpus_fail "$1" "said with -q: $(tr '\n' ' ' <"$ERR")"
  else
    jar_text "$jar" >"$WORK/book.txt"
    python3 "$CORPUS_DIR/compare_words.py" "$1" "$WORK/book.txt" "$3" ||
      CORPUS_FAILED="$CORPUS_FAILED $1"
  fi
  # The book is not needed again; the big ones would fill the scratch folder.
  rm -rf "$out" "$WORK/book.txt"
}

# corpus_end WHAT: fails when any document failed, naming them.
corpus_end() {
  # shellcheck disable=SC2086
  [ -z "$CORPUS_FAILED" ] || fail "$(set -- $CORPUS_FAILED && echo $#) of $CORPUS_RUN documents:$CORPUS_FAILED"
  echo "ok: $CORPUS_RUN $1"
}
