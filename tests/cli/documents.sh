# Small documents for the run-level tests, each with two titled chapters: write_fb2 FILE,
# write_epub FILE (EPUB 3, its spine in another order than its files).

write_fb2() {
  cat >"$1" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0">
<body>
<section><title><p>Глава первая</p></title><p>Всё смешалось в доме Облонских.</p></section>
<section><title><p>Глава вторая</p></title><p>Через три дня после ссоры.</p></section>
</body>
</FictionBook>
XML
}

write_epub() {
  python3 - "$1" <<'PY'
import sys, zipfile
container = ('<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:'
             'xmlns:container"><rootfiles><rootfile full-path="OEBPS/content.opf" '
             'media-type="application/oebps-package+xml"/></rootfiles></container>')
opf = ('<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0">'
       '<manifest><item id="b" href="b.xhtml" media-type="application/xhtml+xml"/>'
       '<item id="a" href="a.xhtml" media-type="application/xhtml+xml"/></manifest>'
       '<spine><itemref idref="a"/><itemref idref="b"/></spine></package>')
def page(title, text):
    return ('<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml">'
            f'<body><h1>{title}</h1><p>{text}</p></body></html>')
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip")
    z.writestr("META-INF/container.xml", container)
    z.writestr("OEBPS/content.opf", opf, zipfile.ZIP_DEFLATED)
    z.writestr("OEBPS/b.xhtml", page("Глава вторая", "Через три дня после ссоры."), zipfile.ZIP_DEFLATED)
    z.writestr("OEBPS/a.xhtml", page("Глава первая", "Всё смешалось в доме Облонских."), zipfile.ZIP_DEFLATED)
PY
}

# book_text: the text both documents become, in Windows-1251 with CR LF lines.
book_text() {
  printf 'Глава первая\r\n\r\nВсё смешалось в доме Облонских.\r\n\r\nГлава вторая\r\n\r\nЧерез три дня после ссоры.\r\n' |
    iconv -f UTF-8 -t WINDOWS-1251
}

# book_contents: the contents entry both documents carry.
book_contents() {
  printf '0 Глава первая\r\n51 Глава вторая\r\n' | iconv -f UTF-8 -t WINDOWS-1251
}

# jar_text JAR: the book's chunks put together.
jar_text() {
  for e in $(unzip -Z1 "$1" | grep -x '[0-9]*' | sort -n); do unzip -p "$1" "$e"; done
}
