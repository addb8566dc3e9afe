# Shared helpers for the install tests. Needs FOBRENT_BUILD (the build folder),
# FOBRENT_SOURCE (the source tree) and FOBRENT_MODULE_DIR (where the window module installs).

set -eu

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

WORK=$(mktemp -d /tmp/fobrent-install-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# The files an install puts under its prefix, directories left out.
INSTALLED_FILES="bin/fobrent
$FOBRENT_MODULE_DIR/libfobrent_documents.so
$FOBRENT_MODULE_DIR/libfobrent_window.so
share/applications/ru.zorq.Fobrent.desktop
share/doc/fobrent/changelog.Debian.gz
share/doc/fobrent/copyright
share/fobrent/Fobrent.jar
share/icons/hicolor/scalable/apps/fobrent.svg
share/lintian/overrides/fobrent
share/man/man1/fobrent.1.gz
share/man/ru/man1/fobrent.1.gz
share/metainfo/ru.zorq.Fobrent.metainfo.xml"
ICON_SIZES="16 24 32 48 64 72 96 128 256"
for side in $ICON_SIZES; do
  INSTALLED_FILES="$INSTALLED_FILES
share/icons/hicolor/${side}x$side/apps/fobrent.png"
done

# expect_files ROOT: fails unless ROOT holds exactly the installed files.
expect_files() {
  want=$(echo "$INSTALLED_FILES" | sort)
  got=$(cd "$1" && find . -type f -printf '%P\n' | sort)
  [ "$want" = "$got" ] || fail "$1 holds:
$got
expected:
$want"
}

# expect_installed_copy_works BIN: the installed program BIN makes a book with no display, in
# ~/Fobrent/out/ of a fresh HOME, from the template installed beside it; it writes nothing
# into its own tree. A document is read by the documents module installed beside it.
expect_installed_copy_works() {
  root=$(dirname "$(dirname "$1")")
  before=$(cd "$root" && find . | sort)
  HOME="$WORK/home-$(basename "$root")"
  mkdir -p "$HOME"
  printf 'Первая строка книги.\nВторая строка.\n' >"$WORK/book.txt"
  code=0
  (cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$HOME" "$1" book.txt) \
    >"$WORK/run.out" 2>"$WORK/run.err" </dev/null || code=$?
  [ "$code" = 0 ] || fail "$1: exit $code: $(cat "$WORK/run.err")"
  grep -qx "«book.txt»: книга готова: «$HOME/Fobrent/out/book.txt», jar [0-9]* байт" "$WORK/run.err" ||
    fail "$1: $(cat "$WORK/run.err")"
  got=$(cd "$HOME" && find . | sort | tr '\n' ' ')
  [ "$got" = ". ./Fobrent ./Fobrent/out ./Fobrent/out/book.txt ./Fobrent/out/book.txt/book.txt.jad ./Fobrent/out/book.txt/book.txt.jar " ] ||
    fail "$1: HOME holds $got"
  jar="$HOME/Fobrent/out/book.txt/book.txt.jar"
  [ "$(unzip -p "$jar" 0)" = "$(cat "$WORK/book.txt")" ] || fail "$1: the book's text is not in the jar"
  [ "$(unzip -p "$jar" Fobrent.class | sha256sum)" = \
    "$(unzip -p "$root/share/fobrent/Fobrent.jar" Fobrent.class | sha256sum)" ] ||
    fail "$1: the reader is not the installed template's"
  # A document, read by the installed documents module.
  printf '<html><body><p>Глава из документа.</p></body></html>\n' >"$WORK/book.html"
  (cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$HOME" "$1" -q book.html) \
    >"$WORK/run.out" 2>"$WORK/run.err" </dev/null || fail "$1: the document: $(cat "$WORK/run.err")"
  unzip -p "$HOME/Fobrent/out/book.html/book.html.jar" 0 | iconv -f CP1251 -t UTF-8 |
    grep -q 'Глава из документа.' ||
    fail "$1: the document's text is not in its jar"
  [ "$before" = "$(cd "$root" && find . | sort)" ] || fail "$1: the program wrote into $root"
}
