#!/usr/bin/env python3
"""epub_spine.py EPUB DIR: writes the EPUB's spine documents into DIR, in spine order and each
document once (an href's #fragment names a place in a document, not another document), as
DIR/001.xhtml, DIR/002.xhtml, ...; prints their paths, one a line. The reference for an EPUB
that pandoc's EPUB reader cannot take is pandoc's HTML reader over these."""
import os
import posixpath
import sys
import urllib.parse
import xml.etree.ElementTree as ET
import zipfile

CONTAINER = "{urn:oasis:names:tc:opendocument:xmlns:container}"
OPF = "{http://www.idpf.org/2007/opf}"


def main():
    epub, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    with zipfile.ZipFile(epub) as z:
        container = ET.fromstring(z.read("META-INF/container.xml"))
        opf_path = container.find(f".//{CONTAINER}rootfile").get("full-path")
        opf = ET.fromstring(z.read(opf_path))
        base = posixpath.dirname(opf_path)
        items = {i.get("id"): i.get("href") for i in opf.iter(f"{OPF}item")}
        seen = set()
        n = 0
        for ref in opf.iter(f"{OPF}itemref"):
            href = items.get(ref.get("idref"))
            if href is None:
                continue
            path = posixpath.normpath(posixpath.join(base, urllib.parse.unquote(href.split("#")[0])))
            if path in seen:
                continue
            seen.add(path)
            n += 1
            name = os.path.join(out, f"{n:03d}.xhtml")
            with open(name, "wb") as f:
                f.write(z.read(path))
            print(name)


if __name__ == "__main__":
    main()
