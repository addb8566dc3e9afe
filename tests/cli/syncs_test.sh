#!/bin/sh
# Only what is kept reaches the disk: the jar, the descriptor, the book folder and the folder of
# books are flushed, once each; no chunk, size, list or template copy in the work folder is.
. "$(dirname "$0")/lib.sh"
cli_start
SHIM=${FOBRENT_FAULT_SHIM:-$(dirname "$FOBRENT_BIN")/libfobrent_fault_shim.so}
[ -f "$SHIM" ] || fail "no fault shim at $SHIM"
P="$WORK/program"
make_program_folder "$P"
PR=$(realpath "$P")
write_text "$WORK/war.txt" 400 # several chunks

(cd "$WORK" && env -u DISPLAY FOBRENT_FAULT_DIR="$PR" FOBRENT_FAULT_SYNCS="$WORK/syncs" \
  LD_PRELOAD="$SHIM" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  "$P/fobrent" war.txt) >"$WORK/out" 2>&1 </dev/null || fail "the run failed: $(cat "$WORK/out")"
expect_entries "$P/out/war.txt" war.txt.jar war.txt.jad
# The staged book is flushed in the work folder, just before it is renamed into place.
got=$(sed -e "s|^$PR/\.fobrent-[^/]*/book|STAGING|" "$WORK/syncs" | sort)
expect_equal "flushed" "$(printf '%s\n' "$PR/out" STAGING STAGING/war.txt.jad STAGING/war.txt.jar | sort)" "$got"
echo "ok: flushed only $(wc -l <"$WORK/syncs") kept files and folders"

# A flush that fails fails the run, on either of the two files flushed side by side: the file is
# named with the system's reason, and nothing of the run is left.
for file in war.txt.jar war.txt.jad; do
  rm -rf "$P/out"
  before=$(ls -A "$P")
  code=0
  (cd "$WORK" && env -u DISPLAY FOBRENT_FAULT_DIR="$PR" FOBRENT_FAULT_FAIL_ON="fsync */book/$file" \
    LD_PRELOAD="$SHIM" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$P/fobrent" war.txt) >"$WORK/out" 2>&1 </dev/null || code=$?
  expect_equal "exit code, $file not flushed" 1 "$code"
  said=$(grep '^fobrent:' "$WORK/out" | sed -e "s|$PR/\.fobrent-[^/]*/book|STAGING|")
  expect_equal "message, $file not flushed" "fobrent: «war.txt»: Не удалось записать файл «STAGING/$file»: Ошибка ввода/вывода" "$said"
  # The folder of books stays, empty: another start may be about to put its book there.
  expect_equal "the program folder after $file was not flushed" "$(printf '%s\nout' "$before")" \
    "$(ls -A "$P")"
  expect_entries "$P/out"
done
echo "ok: a failed flush of the jar or the descriptor fails the run and leaves nothing"
