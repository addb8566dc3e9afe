#!/bin/sh
# Failures after the checks: a file where the folder of books must go, a missing or damaged
# template. Each ends in the error box with exit code 1, takes back what the run wrote, and the
# next start, with the cause gone, makes the book.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../fault/robust_lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
cp "$P/Fobrent.jar" "$WORK/template.jar"
mkdir -p "$WORK/books"
S="$WORK/books/war.txt"
text_book "$S" 40000 # three chunks
sum=$(sha256sum <"$S")

# Each case: how to break the program folder, then how to mend it.
cases=0
while IFS='|' read -r what break mend; do
  sh -c "cd '$P' && $break"
  convert_in "$P" "$S"
  expect_end "Application Error" 1 "$what"
  expect_equal "source after $what" "$sum" "$(sha256sum <"$S")"
  sh -c "cd '$P' && $mend"
  expect_clean "$P" war.txt
  convert_in "$P" "$S"
  expect_end "Fobrent" 0 "the start after $what"
  expect_book "$P" war.txt
  expect_no_temporaries "$P"
  rm -rf "$P/out"
  cases=$((cases + 1))
done <<'EOF'
a file named out|echo x >out|rm out
a missing template|rm Fobrent.jar|cp ../template.jar Fobrent.jar
a template that is no archive|echo broken >Fobrent.jar|cp ../template.jar Fobrent.jar
a cut-off template|head -c 3000 ../template.jar >Fobrent.jar|cp ../template.jar Fobrent.jar
EOF
expect_equal "cases run" 4 "$cases"
echo "ok: a failed run leaves nothing that stops the next one"
