# Shared helpers for the command-line tests: a scratch folder and HOME of their own, and no
# display at all unless a test starts one for the dialog (cli_start_with_dialog).
. "$(dirname "$0")/../gui/lib.sh"
CLI_DIR=$(cd "$(dirname "$0")" && pwd)

cli_cleanup() {
  [ -z "${WORK:-}" ] || rm -rf "$WORK"
}

# cli_start: sets up $WORK and HOME, with no display.
cli_start() {
  WORK=$(mktemp -d /tmp/fobrent-cli-XXXXXX)
  trap cli_cleanup EXIT
  HOME="$WORK/home"
  mkdir -p "$HOME"
  export HOME
  unset DISPLAY WAYLAND_DISPLAY
}

# cli_start_with_dialog: like gui_start, for a test that also makes books through the dialog.
cli_start_with_dialog() {
  gui_start 96
}

# cli DIR ARG...: runs DIR/fobrent with no display from $WORK; sets CODE, and OUT and ERR to the
# files that hold its standard output and error.
cli() {
  dir=$1
  shift
  OUT="$WORK/cli.out"
  ERR="$WORK/cli.err"
  CODE=0
  (cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY "$dir/fobrent" "$@") >"$OUT" 2>"$ERR" </dev/null ||
    CODE=$?
}

# expect_same_jar A B: fails unless the jars are the same but for the entries' times.
expect_same_jar() {
  python3 "$CLI_DIR/same_jar.py" "$1" "$2" || fail "jars differ: $1 $2"
}

# write_text FILE N: a Russian text of N pairs of lines (about 250 bytes each) in UTF-8.
write_text() {
  : >"$1"
  i=0
  while [ $i -lt "$2" ]; do
    printf 'Глава %d. Всё смешалось в доме Облонских; жена узнала, что муж был в связи.\n' $i
    printf 'Строка %d продолжает книгу и даёт тексту разнообразия: %d, %d.\n' $i $((i * 7)) $((i * 13))
    i=$((i + 1))
  done >>"$1"
}
