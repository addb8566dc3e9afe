#!/bin/sh
# A failure injected at each write, rename, close and sync in the program folder in turn: every
# run either ends with the error box and leaves nothing behind, or succeeds with a sound book;
# the source stays intact, and the next start makes the book.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../fault/robust_lib.sh"
SHIM=${FOBRENT_FAULT_SHIM:-$(dirname "$FOBRENT_BIN")/libfobrent_fault_shim.so}
[ -f "$SHIM" ] || fail "no fault shim at $SHIM"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
PR=$(realpath "$P")
mkdir -p "$WORK/books"
S="$WORK/books/war.txt"
text_book "$S" 38000 # three chunks
sum=$(sha256sum <"$S")

# The shim is only preloaded into the program; it reads its variables, the program reads none.
fault_env() {
  echo FOBRENT_FAULT_DIR="$PR" FOBRENT_FAULT_AT="$1" FOBRENT_FAULT_COUNT="$WORK/count" \
    LD_PRELOAD="$SHIM" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
}

# shellcheck disable=SC2046
convert_in "$P" "$S" $(fault_env 0)
expect_end "Fobrent" 0 "counting run"
expect_book "$P" war.txt
points=$(cat "$WORK/count")
[ "$points" -ge 10 ] || fail "only $points fault points counted: the shim does not see the run"
rm -rf "$P/out"

failed=0
n=1
while [ "$n" -le "$points" ]; do
  : >"$WORK/app.log"
  # shellcheck disable=SC2046
  convert_in "$P" "$S" $(fault_env "$n")
  grep -q "^fault $n: " "$WORK/app.log" || fail "point $n of $points was not reached"
  what=$(grep "^fault $n: " "$WORK/app.log" | head -n 1)
  expect_equal "source after $what" "$sum" "$(sha256sum <"$S")"
  if [ "$BOX" = "Fobrent" ]; then
    # Only a harmless failure may end in success, and then with a whole book.
    expect_end "Fobrent" 0 "$what"
    expect_book "$P" war.txt
  else
    expect_end "Application Error" 1 "$what"
    expect_clean "$P" war.txt
    failed=$((failed + 1))
    convert_in "$P" "$S"
    expect_end "Fobrent" 0 "the start after $what"
    expect_book "$P" war.txt
  fi
  expect_no_temporaries "$P"
  rm -rf "$P/out/war.txt"
  n=$((n + 1))
done
[ "$failed" -gt 0 ] || fail "no injected failure ended the run"
echo "ok: $points fault points, $failed ended with the error box and left nothing behind"
