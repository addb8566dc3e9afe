#!/usr/bin/env python3
"""fb2_text.py FB2 OUT: every text of the FB2's bodies, in document order, into OUT (UTF-8).

pandoc's FB2 reader drops text and inline elements that stand directly in a section (it warns
"Unexpected XML element a in section"), though its FB2 writer puts them there: for such a file
this plain reading is the reference instead.
"""
import sys
import xml.etree.ElementTree as ET


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root = ET.parse(sys.argv[1]).getroot()
    texts = []
    for body in root:
        if body.tag.rsplit("}", 1)[-1] == "body":
            texts.append(" ".join(body.itertext()))
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write("\n".join(texts))


if __name__ == "__main__":
    main()
