#!/bin/sh
# The user's files where the run works survive every start byte for byte: files named like the
# book's pieces (a large one and a link among them), "size", "game.jar.backup", the book's own
# BOOK.jar, BOOK.jad and BOOK.lst, and folders where books were once staged. Through the dialog,
# --window and the batch, each once making the book, once refused for a missing template and
# once failing at the very end, when the book is whole and only its last rename is left; the
# books made are sound and hold this source's pieces.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../fault/robust_lib.sh"
SHIM=${FOBRENT_FAULT_SHIM:-$(dirname "$FOBRENT_BIN")/libfobrent_fault_shim.so}
[ -f "$SHIM" ] || fail "no fault shim at $SHIM"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
cp "$P/Fobrent.jar" "$WORK/template.jar"
mkdir -p "$WORK/books" "$WORK/elsewhere"
S="$WORK/books/tale.txt"
# Nine chunks, the last one short, with record separators spread through the text.
i=0
while [ $i -lt 2000 ]; do
  printf 'line %04d of the tale\036with a separator, and more words to fill it up.\r\n' $i
  i=$((i + 1))
done >"$S"
head -c $((8 * 15360 + 1234)) "$S" >"$S.cut" && mv "$S.cut" "$S"
echo "what the link leads to" >"$WORK/elsewhere/kept"

# plant DIR: the user's files in DIR, and in DIR/out when DIR is the program folder.
plant() {
  for f in 0 1 8; do head -c 15360 /dev/urandom >"$1/$f"; done
  head -c 100000 /dev/urandom >"$1/5"
  ln -sf "$WORK/elsewhere/kept" "$1/3"
  printf '15360\r\n15360\r\n99\r\n' >"$1/size"
  printf '0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\nsize\r\n' >"$1/tale.txt.lst"
  head -c 5000 /dev/urandom >"$1/tale.txt.jar"
  printf 'MIDlet-Jar-Size: 1\n' >"$1/tale.txt.jad"
  head -c 3000 /dev/urandom >"$1/game.jar.backup"
  o=$1
  [ "$1" = "$P" ] && o="$1/out"
  mkdir -p "$o/.tale.txt.partial/deeper" "$o/.X.partial"
  echo "a user's folder" >"$o/.tale.txt.partial/deeper/tale.txt.jar"
  echo x >"$o/.X.partial/x"
}

# users DIR: every entry under DIR but the book, the program and its template, with its bytes.
users() {
  folder_digest "$1" | grep -v -e ' ./out/tale.txt' -e ' ./tale.txt[ /]' -e ' ./tale.txt$' \
    -e ' ./fobrent *$' -e ' ./Fobrent.jar *$' && folder_digest "$WORK/elsewhere"
}

# expect_pieces BOOKFOLDER: fails unless the book holds this source's pieces and a sound jad.
expect_pieces() {
  J="$1/tale.txt.jar"
  unzip -tq "$J" >/dev/null || fail "$J does not test clean"
  for j in 0 5 8; do
    tail -c +$((j * 15360 + 1)) "$S" | head -c 15360 | tr '\036' '-' >"$WORK/want"
    unzip -p "$J" "$j" | cmp -s - "$WORK/want" || fail "chunk $j of $J is not the source's piece"
  done
  grep -qxF "MIDlet-Jar-Size: $(stat -c %s "$J")" "$1/tale.txt.jad" ||
    fail "the descriptor does not give the jar's size"
}

# One start in each way: the dialog, --window, the batch (its books in the program folder's
# out/, then in a folder of books of the user's).
for how in dialog window batch batch-out; do
  for ends in made refused failed; do
    what="$how, $ends"
    rm -rf "$P/out" "$WORK/shelf"
    D=$P
    if [ "$how" = batch-out ]; then D="$WORK/shelf" && mkdir -p "$D"; fi
    plant "$D"
    [ "$ends" = refused ] && rm "$P/Fobrent.jar"
    # The book's folder is the last name the run writes.
    fault=""
    book="$P/out/tale.txt"
    [ "$how" = batch-out ] && book="$D/tale.txt"
    [ "$ends" = failed ] && fault="LD_PRELOAD=$SHIM FOBRENT_FAULT_DIR=$WORK FOBRENT_FAULT_FAIL_ON=$book \
      ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
    before=$(users "$D")
    case $how in
    dialog)
      # shellcheck disable=SC2086
      convert_in "$P" "$S" $fault
      code=$EXIT_CODE
      box=$BOX
      ;;
    window)
      # shellcheck disable=SC2086
      (cd / && exec env $fault "$P/fobrent" --window "$S" >"$WORK/app.log" 2>&1) &
      APP_PID=$!
      answer_box
      code=$EXIT_CODE
      box=$BOX
      ;;
    batch | batch-out)
      code=0
      out=""
      [ "$how" = batch-out ] && out="--out $D"
      # shellcheck disable=SC2086
      (cd "$WORK" && env -u DISPLAY $fault "$P/fobrent" $out "$S") >"$WORK/batch.log" 2>&1 ||
        code=$?
      box=batch
      ;;
    esac
    if [ "$ends" = made ]; then
      [ "$code" = 0 ] || fail "$what: exit $code, box $box: $(tail -n 3 "$WORK/batch.log" "$WORK/app.log" 2>/dev/null)"
      B="$P/out/tale.txt"
      [ "$how" = batch-out ] && B="$D/tale.txt"
      expect_pieces "$B"
    else
      [ "$code" = 1 ] || fail "$what: exit $code, box $box"
      [ ! -e "$P/out/tale.txt" ] && [ ! -e "$D/tale.txt" ] || fail "$what: a book folder was left"
      [ -e "$P/Fobrent.jar" ] || cp "$WORK/template.jar" "$P/Fobrent.jar"
    fi
    expect_equal "the user's files, $what" "$before" "$(users "$D")"
    [ -z "$(work_folders "$D")$(work_folders "$D/out")" ] || fail "$what: a work folder was left"
    echo "ok: $what"
  done
done
echo "ok: the user's files survive every start, made or failed, byte for byte"
