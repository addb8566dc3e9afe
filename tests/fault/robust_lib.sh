# Helpers for the robustness GUI tests, on top of tests/gui/lib.sh (source that first).

# start_in DIR [VAR=VALUE...]: starts DIR/fobrent from / with extra environment, output to
# $WORK/app.log; sets APP_PID.
start_in() {
  dir=$1
  shift
  (cd / && exec env "$@" "$dir/fobrent" >>"$WORK/app.log" 2>&1) &
  APP_PID=$!
}

# start_as_nobody DIR: starts DIR/fobrent as the unprivileged user "nobody"; sets APP_PID.
start_as_nobody() {
  mkdir -p "$WORK/nobody-home" "$WORK/nobody-run"
  chown nobody:nogroup "$WORK/nobody-home" "$WORK/nobody-run"
  chmod 700 "$WORK/nobody-run"
  (cd / && exec setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all \
    env HOME="$WORK/nobody-home" XDG_RUNTIME_DIR="$WORK/nobody-run" "$1/fobrent" \
    >>"$WORK/app.log" 2>&1) &
  APP_PID=$!
}

# finish [SECONDS]: waits for the program started in this shell; sets EXIT_CODE.
finish() {
  await_exit "${1:-60}"
}

# answer_box [SECONDS]: waits for the box that ends the run, presses its OK and sets BOX to its
# title and EXIT_CODE to the program's exit code.
answer_box() {
  tries=$((${1:-60} * 20))
  BOX=
  while [ -z "$BOX" ]; do
    for title in "Fobrent" "Ошибка!!!" "Application Error"; do
      for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null || true); do
        is_status_window "$id" || BOX=$title
        [ -z "$BOX" ] || break
      done
      [ -z "$BOX" ] || break
    done
    if [ -z "$BOX" ]; then
      kill -0 "$APP_PID" 2>/dev/null || fail "the program ended without a box: $(cat "$WORK/app.log")"
      tries=$((tries - 1))
      [ "$tries" -le 0 ] && fail "no final box; windows: $(window_titles)"
      sleep 0.05
    fi
  done
  press "$id" Return
  finish
}

# expect_end TITLE CODE WHAT: fails unless the run ended with box TITLE and exit code CODE.
expect_end() {
  [ "$BOX" = "$1" ] && [ "$EXIT_CODE" = "$2" ] ||
    fail "$3: expected box '$1' and exit $2, got '$BOX' and exit $EXIT_CODE; log: $(tail -n 5 "$WORK/app.log")"
}

# convert_in DIR SOURCE [VAR=VALUE...]: one start through the dialog to its final box.
convert_in() {
  dir=$1
  source=$2
  shift 2
  start_in "$dir" "$@"
  choose_file "$source"
  answer_box
}

# expect_book DIR BOOK: fails unless DIR/out/BOOK holds exactly a sound jar and its descriptor.
expect_book() {
  b="$1/out/$2"
  [ -d "$b" ] || fail "no book folder $b"
  got=$(cd "$b" && ls -A)
  [ "$got" = "$(printf '%s\n%s' "$2.jad" "$2.jar")" ] || fail "book folder $b holds: $got"
  unzip -tqq "$b/$2.jar" >/dev/null 2>&1 || fail "$b/$2.jar is not a sound archive"
  size=$(stat -c %s "$b/$2.jar")
  grep -q "^MIDlet-Jar-Size: $size\$" "$b/$2.jad" || fail "$b/$2.jad does not give the size $size"
}

# expect_no_temporaries DIR: fails unless DIR holds only the program, the template and "out".
expect_no_temporaries() {
  left=$(cd "$1" && ls -A | grep -v -x -e fobrent -e libfobrent_window.so -e libfobrent_documents.so -e Fobrent.jar -e out || true)
  [ -z "$left" ] || fail "left in the program folder: $(echo $left)"
}

# expect_clean DIR BOOK: fails unless DIR holds no temporaries, no book folder BOOK and no work
# folder in out: nothing a failed run could have left.
expect_clean() {
  expect_no_temporaries "$1"
  [ ! -e "$1/out/$2" ] && [ ! -L "$1/out/$2" ] || fail "a book folder out/$2 was left"
  [ -z "$(work_folders "$1/out")" ] || fail "a work folder was left in out: $(work_folders "$1/out")"
}

# work_folders DIR: prints the work folders a run made in DIR.
work_folders() {
  [ -d "$1" ] || return 0
  (cd "$1" && ls -A | grep '^\.fobrent-' || true)
}

# text_book FILE BYTES: writes BYTES bytes of compressible numbered lines to FILE.
text_book() {
  seq 1 1000000 | head -c "$2" >"$1"
}

# start_stalled DIR WHEN SOURCE: starts DIR/fobrent with the fault shim preloaded, chooses SOURCE
# and returns once the shim holds the start at the first call matching WHEN ("CALL PATH"). The
# start stays held until $WORK/stalled is removed; sets APP_PID.
start_stalled() {
  shim=${FOBRENT_FAULT_SHIM:-$(dirname "$FOBRENT_BIN")/libfobrent_fault_shim.so}
  [ -f "$shim" ] || fail "no fault shim at $shim"
  : >"$WORK/app.log"
  rm -f "$WORK/stalled"
  start_in "$1" LD_PRELOAD="$shim" FOBRENT_FAULT_DIR="$1" FOBRENT_FAULT_STALL_ON="$2" \
    FOBRENT_FAULT_STALLED="$WORK/stalled" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
  choose_file "$3"
  tries=1200
  while [ ! -e "$WORK/stalled" ]; do
    kill -0 "$APP_PID" 2>/dev/null || fail "the start ended before '$2': $(cat "$WORK/app.log")"
    tries=$((tries - 1))
    [ "$tries" -le 0 ] && fail "the start never reached '$2'"
    sleep 0.05
  done
}
