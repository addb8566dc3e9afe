#!/usr/bin/env python3
"""jad_url.py BOOKS: checks every book folder in BOOKS the way a phone reads it. The descriptor
is UTF-8; its MIDlet-Jar-URL, resolved by Python's own URL parser against the descriptor's own
address, names the jar beside it byte for byte; MIDlet-Name is the same in jad and manifest and
is the book's name, read as Windows-1251 when it is no UTF-8; the suite's identity agrees."""
import os
import sys
import urllib.parse
import zipfile


def attributes(text, line_end):
    """The attributes of a descriptor or manifest, continuation lines joined, values as raw."""
    found = {}
    last = None
    for line in text.split(line_end):
        line = line.rstrip("\r")
        if line.startswith(" ") and last is not None:
            found[last] += line[1:]
        elif ": " in line:
            last, value = line.split(": ", 1)
            found[last] = value
        elif ":" in line:
            last = line.split(":", 1)[0]
            found[last] = ""
    return found


def suite_of(name):
    try:
        return name.decode("utf-8")
    except UnicodeDecodeError:
        return name.decode("cp1251", errors="replace")


def check(books, book):
    failures = []
    folder = os.path.join(books, book)
    jad_path = os.path.join(folder, book + b".jad")
    jar_path = os.path.join(folder, book + b".jar")
    raw = open(jad_path, "rb").read()
    try:
        jad = attributes(raw.decode("utf-8"), "\n")
    except UnicodeDecodeError as e:
        return [f"the descriptor is no UTF-8: {e}"]
    # A phone trims a descriptor's value of spaces and tabs at either end.
    url = jad["MIDlet-Jar-URL"].strip(" \t")
    base = "file://" + urllib.parse.quote(os.path.abspath(jad_path))
    resolved = urllib.parse.urlsplit(urllib.parse.urljoin(base, url))
    if resolved.scheme != "file" or resolved.query or resolved.fragment:
        failures.append(f"{url!r} resolves to {resolved}")
    fetched = urllib.parse.unquote_to_bytes(resolved.path)
    if fetched != os.path.abspath(jar_path):
        failures.append(f"{url!r} names {fetched!r}, not the jar")
    with open(jar_path, "rb") as file, zipfile.ZipFile(file) as jar:
        manifest = attributes(jar.read("META-INF/MANIFEST.MF").decode("utf-8"), "\r\n")
    if jad["MIDlet-Name"] != manifest["MIDlet-Name"]:
        failures.append(f"MIDlet-Name: {jad['MIDlet-Name']!r} in the jad, "
                        f"{manifest['MIDlet-Name']!r} in the manifest")
    if jad["MIDlet-Name"] != suite_of(book):
        failures.append(f"MIDlet-Name {jad['MIDlet-Name']!r} for the book {book!r}")
    for key in ("MIDlet-1", "MIDlet-Vendor", "MIDlet-Version"):
        if jad[key] != manifest[key]:
            failures.append(f"{key}: {jad[key]!r} in the jad, {manifest[key]!r} in the manifest")
    if not raw.endswith(b"\n\r\n"):
        failures.append("the descriptor does not end with LF CR LF")
    return failures


def main():
    books = os.fsencode(sys.argv[1])
    failed = False
    names = sorted(os.listdir(books))
    for book in names:
        for failure in check(books, book):
            print(f"{book!r}: {failure}")
            failed = True
    if not names:
        sys.exit("no books")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
