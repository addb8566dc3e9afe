#!/bin/sh
# A whole book kept as one <pre>, in cp1251: 6 MB with its charset named, and 21 MB (330 000
# lines) without; made here by make_fixtures.py and never kept in the tree.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/fixtures.sh"
corpus_start
# shellcheck disable=SC2046
fixtures $(python3 "$CORPUS_DIR/make_fixtures.py" --list | grep '^pre-')
corpus_end "books in one <pre>"
