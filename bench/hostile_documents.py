#!/usr/bin/env python3
"""hostile_documents.py DIR: writes the documents bench/document_memory.sh measures into DIR,
small files that unpack or expand to hundreds of megabytes, and two ordinary books to set them
against; prints their names, one a line. The same bytes on every run.

  zeros.docx      ~0.3 MB: word/document.xml is one paragraph of text and 200 MB of <w:p/>
  entity.docx     ~3 KB: document.xml declares one internal entity (1.5 KB) and refers to it
                  700 000 times, ~1 GB expanded
  entity.fb2      ~0.3 MB: one entity of 64 KB of text referred to 20 000 times, ~1.3 GB
  spine.epub      ~0.4 MB: its spine lists one 120 MB chapter 8 times (#fragment hrefs)
  deep.html       ~1 MB: 200 000 <div> opened and never closed, each a search for a p to close
  ordinary.fb2    a 10 MB FB2 of Russian prose, for contrast
  ordinary.html   a 10 MB HTML page of the same
"""
import os
import random
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "corpus"))
import make_fixtures  # noqa: E402  the corpus's Russian prose, FB2 and HTML

MB = 1 << 20
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
TYPES = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
         'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
         'officedocument.wordprocessingml.document.main+xml"/></Types>')
RELS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/officeDocument" Target="word/document.xml"/></Relationships>')


def info(name):
    i = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
    i.compress_type = zipfile.ZIP_DEFLATED
    return i


def text(seed, size):
    """Russian prose of about size bytes in UTF-8."""
    rng = random.Random(seed)
    out = []
    n = 0
    while n < size:
        p = make_fixtures.paragraph(rng)
        out.append(p)
        n += len(p.encode("utf-8")) + 1
    return " ".join(out).encode("utf-8")[:size].decode("utf-8", errors="ignore")


def docx(path, document_parts):
    """A DOCX whose word/document.xml is the byte strings of document_parts, streamed."""
    with zipfile.ZipFile(path, "w", compresslevel=9) as z:
        z.writestr(info("[Content_Types].xml"), TYPES)
        z.writestr(info("_rels/.rels"), RELS)
        with z.open(info("word/document.xml"), "w") as f:
            for part in document_parts:
                f.write(part)


def zeros_docx(path):
    def parts():
        yield (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document {W}><w:body>'
               f'<w:p><w:r><w:t>{text(1, 2000)}</w:t></w:r></w:p>').encode("utf-8")
        block = b"<w:p/>" * (MB // 6)
        for _ in range(200 * MB // len(block)):
            yield block
        yield b"<w:sectPr/></w:body></w:document>"
    docx(path, parts())


def entity_docx(path):
    def parts():
        yield (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               f'<!DOCTYPE w:document [<!ENTITY e "{(text(2, 150) + " ") * 10}">]>\n'
               f"<w:document {W}><w:body>").encode("utf-8")
        paragraph = b"<w:p><w:r><w:t>" + b"&e;" * 10000 + b"</w:t></w:r></w:p>"
        for _ in range(70):
            yield paragraph
        yield b"<w:sectPr/></w:body></w:document>"
    docx(path, parts())


def entity_fb2(path):
    entity = text(3, 64 * 1024)
    with open(path, "wb") as f:
        f.write(('<?xml version="1.0" encoding="UTF-8"?>\n'
                 f'<!DOCTYPE FictionBook [<!ENTITY e "{entity}">]>\n'
                 '<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0">\n'
                 "<description><title-info><book-title>Сущность</book-title></title-info>"
                 "</description>\n<body><section><title><p>Глава 1</p></title>\n").encode("utf-8"))
        f.write(b"<p>&e;</p>\n" * 20000)
        f.write(b"</section></body>\n</FictionBook>\n")


def spine_epub(path):
    container = ('<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:'
                 'opendocument:xmlns:container"><rootfiles><rootfile full-path="OEBPS/content.opf" '
                 'media-type="application/oebps-package+xml"/></rootfiles></container>')
    items = "".join(f'<item id="c{i}" href="chapter.xhtml#part{i}" media-type="application/xhtml+xml"/>'
                    for i in range(8))
    refs = "".join(f'<itemref idref="c{i}"/>' for i in range(8))
    opf = ('<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="2.0">'
           '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Глава</dc:title>'
           f"</metadata><manifest>{items}</manifest><spine>{refs}</spine></package>")
    paragraph = f"<p>{text(4, 300)}</p>\n".encode("utf-8")
    with zipfile.ZipFile(path, "w", compresslevel=9) as z:
        mimetype = zipfile.ZipInfo("mimetype", date_time=(2020, 1, 1, 0, 0, 0))
        z.writestr(mimetype, "application/epub+zip")
        z.writestr(info("META-INF/container.xml"), container)
        z.writestr(info("OEBPS/content.opf"), opf)
        with z.open(info("OEBPS/chapter.xhtml"), "w") as f:
            f.write(('<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/'
                     'xhtml"><head><title>Глава</title></head><body>\n').encode("utf-8"))
            for i in range(8):
                f.write(f'<h1 id="part{i}">Часть {i + 1}</h1>\n'.encode("utf-8"))
                f.write(paragraph * (15 * MB // len(paragraph)))
            f.write(b"</body></html>\n")


def deep_html(path):
    with open(path, "wb") as f:
        f.write(b"<html><body>" + b"<div>" * 200000 + "Глубоко".encode("utf-8") + b"\n")


def ordinary(kind):
    def make(path):
        paras = make_fixtures.paragraphs(5 if kind == "fb2" else 6, 24000)
        data = make_fixtures.fb2(paras, "UTF-8") if kind == "fb2" else make_fixtures.html(paras, "utf-8")
        with open(path, "wb") as f:
            f.write(data.encode("utf-8"))
    return make


DOCUMENTS = {
    "zeros.docx": zeros_docx,
    "entity.docx": entity_docx,
    "entity.fb2": entity_fb2,
    "spine.epub": spine_epub,
    "deep.html": deep_html,
    "ordinary.fb2": ordinary("fb2"),
    "ordinary.html": ordinary("html"),
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, make in DOCUMENTS.items():
        make(os.path.join(sys.argv[1], name))
        print(name)


if __name__ == "__main__":
    main()
