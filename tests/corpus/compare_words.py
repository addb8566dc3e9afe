#!/usr/bin/env python3
"""compare_words.py NAME BOOK REFERENCE: the book's words against the reference's.

BOOK is the book text, the jar's numbered chunk entries (0, 1, 2, ...) put together in numeric
order (jar_text of tests/cli/documents.sh), or the jar itself when its name ends in .jar; it is
read as UTF-8 when it is valid UTF-8 and as Windows-1251 otherwise. REFERENCE is a UTF-8 text
(pandoc's plain text of the same document, as a rule). Words are the runs of letters and digits,
case-folded. Prints one line, "NAME: found F, ratio R", where

  found = sum over words w of min(count in book, count in reference) / reference's word count,
  ratio = book's word count / reference's word count,

and exits 0 when found >= 0.95 and ratio <= 1.1, 1 otherwise (with the reason on the line).
"""
import collections
import re
import sys
import zipfile

MIN_FOUND = 0.95
MAX_RATIO = 1.1
WORD = re.compile(r"[^\W_]+")


def book_text(book):
    if book.endswith(".jar"):
        with zipfile.ZipFile(book) as z:
            chunks = sorted((n for n in z.namelist() if n.isdigit() and n.isascii()), key=int)
            data = b"".join(z.read(n) for n in chunks)
    else:
        with open(book, "rb") as f:
            data = f.read()
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp1251", errors="replace")


def words(text):
    return collections.Counter(w.casefold() for w in WORD.findall(text))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    name, book, reference = sys.argv[1:]
    book = words(book_text(book))
    with open(reference, encoding="utf-8", errors="replace") as f:
        ref = words(f.read())
    total = sum(ref.values())
    if total == 0:
        print(f"{name}: FAIL: the reference has no words")
        return 1
    common = sum(min(n, book[w]) for w, n in ref.items())
    found = common / total
    ratio = sum(book.values()) / total
    failed = []
    if found < MIN_FOUND:
        failed.append(f"found < {MIN_FOUND}")
    if ratio > MAX_RATIO:
        failed.append(f"ratio > {MAX_RATIO}")
    line = f"{name}: found {found:.3f}, ratio {ratio:.2f}"
    if failed:
        line += " FAIL (" + ", ".join(failed) + ")"
    print(line, flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
