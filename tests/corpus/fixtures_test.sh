#!/bin/sh
# Documents in the styles books are really kept in, made here by make_fixtures.py (the same
# bytes every run): lib.ru's pages (cp1251, <dd>&nbsp;&nbsp; paragraphs never closed), tags
# opened at every paragraph and never closed, UTF-16 with its BOM, UTF-8 with two stray bytes,
# a DOCX with a horizontal rule. Each a book whose words are those of pandoc's text of the
# document in UTF-8 (a text file's own text).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/fixtures.sh"
corpus_start
# shellcheck disable=SC2046
fixtures $(python3 "$CORPUS_DIR/make_fixtures.py" --list | grep -v '^pre-')
corpus_end "generated documents"
