#!/bin/sh
# What the command line says of refusals and failures: a Russian sentence first, the paths as the
# user typed them (lexically normal), the system's reason in Russian whatever the locale, and the
# program's internal names (the error's kind, its step) only with --verbose.
. "$(dirname "$0")/lib.sh"
cli_start
P="$WORK/program"
make_program_folder "$P"
N="$WORK/no-template"
make_program_folder "$N"
rm "$N/Fobrent.jar"
write_text "$WORK/war.txt" 3
printf '%%PDF-1.4\n' >"$WORK/paper.pdf"
echo mine >"$WORK/file"
mkdir "$WORK/shelf"
mkdir -p "$P/out/war.txt"
echo mine >"$P/out/war.txt/notes"

# Each case: the program folder, the arguments, the exit status and standard error.
CASES="$P|/proc/self/mem|1|fobrent: «/proc/self/mem»: Не удалось прочитать файл «/proc/self/mem»: Ошибка ввода/вывода
$P|--verbose /proc/self/mem|1|fobrent: «/proc/self/mem»: Не удалось прочитать файл «/proc/self/mem»: Ошибка ввода/вывода (FileReadError, шаг 7: проверка исходного файла)
$N|./war.txt|1|fobrent: «./war.txt»: Не удалось открыть шаблон «$N/Fobrent.jar»: Нет такого файла или каталога
$N|--verbose war.txt|1|fobrent: «war.txt»: Не удалось открыть шаблон «$N/Fobrent.jar»: Нет такого файла или каталога (FileCopyError, шаг 12: копирование шаблона)
$P|-o file/shelf war.txt|1|fobrent: «war.txt»: Не удалось создать папку «file/shelf»: Это не каталог
$P|-o ./no/../none/shelf war.txt|1|fobrent: «war.txt»: Не удалось создать папку для книг «none/shelf»: нет папки «none»
$P|./shelf/../paper.pdf|1|fobrent: Файл «paper.pdf» — PDF, а не книга: Fobrent делает книги из текста, FB2, EPUB, HTML, DOCX и ODT
$P|war.txt|1|fobrent: «war.txt»: Книга с таким именем уже существует: «$P/out/war.txt»; заменить её нельзя: в папке есть другие файлы: «notes»
$P|--force war.txt|1|fobrent: «war.txt»: Книга с таким именем уже существует: «$P/out/war.txt»; заменить её нельзя: в папке есть другие файлы: «notes»"

for locale in ru_RU.UTF-8 C.UTF-8 C; do
  while IFS='|' read -r dir args code said; do
    CODE=0
    # shellcheck disable=SC2086
    (cd "$WORK" && env -u LANGUAGE -u LC_MESSAGES LC_ALL="$locale" LANG="$locale" \
      "$dir/fobrent" $args) >"$WORK/out" 2>"$WORK/err" </dev/null || CODE=$?
    expect_equal "$locale, $args: exit" "$code" "$CODE"
    expect_equal "$locale, $args: stderr" "$said" "$(cat "$WORK/err")"
  done <<EOF
$CASES
EOF
done
expect_entries "$P" fobrent Fobrent.jar out
expect_entries "$P/out" war.txt

# A file the user may not read, as someone who may not: the system's reason in Russian.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  chmod 755 "$WORK"
  echo secret >"$WORK/secret.txt"
  chmod 600 "$WORK/secret.txt"
  for locale in ru_RU.UTF-8 C.UTF-8; do
    CODE=0
    (cd "$WORK" && env LC_ALL="$locale" setpriv --reuid=nobody --regid=nogroup --clear-groups \
      "$P/fobrent" secret.txt) >"$WORK/out" 2>"$WORK/err" </dev/null || CODE=$?
    expect_equal "$locale, not readable: exit" 1 "$CODE"
    expect_equal "$locale, not readable: stderr" "fobrent: «secret.txt»: Не удалось открыть файл «secret.txt»: Отказано в доступе" "$(cat "$WORK/err")"
  done
else
  echo "note: not root, or no setpriv: the file one may not read is skipped"
fi
echo "ok: refusals and failures lead with a Russian sentence, typed paths and Russian reasons"
