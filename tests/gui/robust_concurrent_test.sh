#!/bin/sh
# Four starts at once in one program folder, each in a work folder of its own: three books of
# different lengths and the first one a second time. The starts are held before they put their
# book in place and let go together: three whole books come out, and of the two starts of the
# same book one makes it and the other says it exists.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../fault/robust_lib.sh"
SHIM=${FOBRENT_FAULT_SHIM:-$(dirname "$FOBRENT_BIN")/libfobrent_fault_shim.so}
[ -f "$SHIM" ] || fail "no fault shim at $SHIM"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"

# Each start is held at its first mkdir of out/ (after the cut, before the staging folder) until
# its marker goes, so no final box can take the keyboard while a path is being typed.
pids=""
for i in 1 2 3 4; do
  book=$(( (i - 1) % 3 + 1 ))
  [ -e "$WORK/books/book$book.txt" ] || text_book "$WORK/books/book$book.txt" $((book * 20000 + 7))
  start_in "$P" LD_PRELOAD="$SHIM" FOBRENT_FAULT_DIR="$P" FOBRENT_FAULT_STALL_ON="mkdir $P/out" \
    FOBRENT_FAULT_STALLED="$WORK/stalled$i" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
  pids="$pids $APP_PID"
  dialog=$(find_window "Открыть" 20 "$APP_PID")
  type_name "$dialog" "$WORK/books/book$book.txt"
  tries=600
  while [ ! -e "$WORK/stalled$i" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "start $i was never held"
    sleep 0.05
  done
done
expect_equal "work folders of the held starts" 4 "$(work_folders "$P" | wc -l)"
[ ! -e "$P/out" ] || fail "a held start made out/"
rm -f "$WORK/stalled1" "$WORK/stalled2" "$WORK/stalled3" "$WORK/stalled4"

# box_of PID: presses OK in the final box of start PID; sets BOX and EXIT_CODE.
box_of() {
  tries=1200
  BOX=
  while [ -z "$BOX" ]; do
    for title in "Fobrent" "Ошибка!!!" "Application Error"; do
      # The status window has the program's name for its title too.
      for id in $(xdotool search --all --onlyvisible --pid "$1" --name "^$title\$" 2>/dev/null ||
        true); do
        is_status_window "$id" || { BOX=$title && break; }
      done
      [ -n "$BOX" ] && break
    done
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "no final box of start $1; windows: $(window_titles)"
    [ -n "$BOX" ] || sleep 0.05
  done
  press "$id" Return
  APP_PID=$1
  finish
}

made=0
exists=0
for pid in $pids; do
  box_of "$pid"
  case "$BOX $EXIT_CODE" in
  "Fobrent 0") made=$((made + 1)) ;;
  "Ошибка!!! 0") exists=$((exists + 1)) ;;
  *) fail "start $pid ended with box '$BOX' and exit $EXIT_CODE" ;;
  esac
done
expect_equal "books made" 3 "$made"
expect_equal "starts told the book exists" 1 "$exists"
for i in 1 2 3; do
  expect_book "$P" "book$i.txt"
  n=$(unzip -Z1 "$P/out/book$i.txt/book$i.txt.jar" | grep -c -x '[0-9]*')
  expect_equal "chunks in book$i.txt" $(((i * 20000 + 7 - 1) / 15360 + 1)) "$n"
  unzip -p "$P/out/book$i.txt/book$i.txt.jar" $(seq 0 $((n - 1))) | cmp -s - "$WORK/books/book$i.txt" ||
    fail "book$i.txt's chunks are not its own text"
done
expect_entries "$P/out" book1.txt book2.txt book3.txt
expect_no_temporaries "$P"
echo "ok: four starts at once make three whole books, and the same book once"
