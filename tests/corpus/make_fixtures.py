#!/usr/bin/env python3
"""make_fixtures.py DIR [NAME...] | --list: writes the corpus's generated documents into DIR, the same
bytes on every run, in the styles books are really kept in (lib.ru's pages, unclosed tags, a
book as one <pre>, UTF-16, stray bytes, a DOCX with a horizontal rule); all of them, or the
NAMEs given. Prints one line per document written: "NAME FORMAT ENCODING", where FORMAT is
pandoc's reader for the reference (html, fb2, docx, or plain for a text file, which is its own
reference) and ENCODING says how the shell turns the document into the UTF-8 that pandoc reads:
utf-8, cp1251, utf-16 (with its BOM), or stray (UTF-8 with stray bytes, which iconv -c drops).
--list prints the names alone. The large ones are made at test time and never kept in the
tree."""
import os
import random
import sys
import zipfile

# Words of an ordinary Russian novel; the sentences are drawn from them with a fixed seed.
WORDS = """
он она они мы вы я ты это тот та те весь всё все один два три сто первый последний
князь княжна граф графиня генерал офицер солдат мужик барин барыня старик старуха
дом дверь окно сад лес поле река дорога город деревня церковь улица комната стол
утро день вечер ночь зима весна лето осень год неделя час минута время жизнь смерть
сказал сказала спросил ответил подумал посмотрел вошёл вышел пошёл стоял сидел лежал
знал видел слышал любил хотел мог думал говорил молчал смеялся плакал улыбнулся
хороший плохой большой маленький старый молодой новый белый чёрный красный тёмный
светлый тихий громкий быстрый медленный добрый злой умный глупый счастливый
несчастный дорогой милый бедный богатый красивый странный страшный лёгкий тяжёлый
рука нога голова лицо глаза сердце душа мысль слово голос взгляд улыбка слёзы
письмо книга бумага перо деньги лошадь карета сани обед ужин чай вино хлеб
и а но или да нет не ни же ли бы что как когда где куда откуда почему потому
в на с к по за из от до у о об при над под без для через между перед после
очень уже ещё только тоже также вдруг опять снова всегда никогда теперь тогда
здесь там туда сюда вот вон так было будет есть быть стал стало ёлка съезд подъезд
""".split()

CHAPTER = ["Глава", "Часть", "Книга"]


def sentence(rng):
    n = rng.randint(5, 14)
    words = [rng.choice(WORDS) for _ in range(n)]
    if rng.random() < 0.15:
        words.insert(rng.randint(0, n), str(rng.randint(1, 1900)))
    text = " ".join(words)
    if rng.random() < 0.1:
        text = "«" + text + "»"
    elif rng.random() < 0.1:
        text = text + " — " + rng.choice(WORDS)
    return text[0].upper() + text[1:] + rng.choice([".", ".", ".", "!", "?", "…"])


def paragraph(rng, sentences=None):
    n = sentences or rng.randint(2, 6)
    return " ".join(sentence(rng) for _ in range(n))


def paragraphs(seed, count):
    rng = random.Random(seed)
    return [paragraph(rng) for _ in range(count)]


def title(i):
    return f"{CHAPTER[i % 3]} {i + 1}"


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


# lib.ru: cp1251, the paragraphs as <dd>&nbsp;&nbsp; with no closing tags, a title every 100.
def librus(path, head, in_dl, seed):
    body = []
    for i, p in enumerate(paragraphs(seed, 1000)):
        if i % 100 == 0:
            body.append(f"<h2>{title(i // 100)}</h2>" if not in_dl else f"<dt><b>{title(i // 100)}</b>")
        body.append(f"<dd>&nbsp;&nbsp; {p}")
    text = ("<html><head>" + head + "<title>Лев Толстой. Война и мир</title></head>\n"
            "<body>\n<h2>Лев Толстой. Война и мир</h2>\n"
            + ("<dl>\n" if in_dl else "") + "\n".join(body) + "\n"
            + ("</dl>\n" if in_dl else "") + "</body></html>\n")
    write(path, text.encode("cp1251"))


def librus_dl(path):
    librus(path, "<meta charset=windows-1251>", True, 1)


def librus_http_equiv(path):
    librus(path, '<META http-equiv="Content-Type" content="text/html; charset=windows-1251">',
           False, 2)


def librus_no_charset(path):
    librus(path, "", True, 3)


# Tags opened at every paragraph and never closed, 400 deep.
def unclosed(path, opening, seed, encoding="utf-8"):
    charset = "windows-1251" if encoding == "cp1251" else "utf-8"
    body = "\n".join(f"{opening}{p}" for p in paragraphs(seed, 400))
    text = (f'<html><head><meta charset="{charset}"><title>Незакрытые теги</title></head>\n'
            f"<body>\n{body}\n</body></html>\n")
    write(path, text.encode(encoding))


# A whole book as one <pre>, lines of some 65 bytes broken by hand, each paragraph's first line
# indented: (lines, has meta charset).
def pre_book(path, lines, meta, seed):
    rng = random.Random(seed)
    out = []
    while len(out) < lines:
        if len(out) % 3000 == 0:
            out += ["", "    " + title(len(out) // 3000).upper(), ""]
        words = paragraph(rng).split(" ")
        line = "     "
        for w in words:
            if len(line) + len(w) > 74:
                out.append(line.rstrip())
                line = ""
            line += w + " "
        out.append(line.rstrip())
    del out[lines:]
    head = "<meta charset=windows-1251>" if meta else ""
    text = (f"<html><head>{head}<title>Книга в pre</title></head><body>\n<pre>\n"
            + "\n".join(out).replace("&", "&amp;").replace("<", "&lt;")
            + "\n</pre>\n</body></html>\n")
    write(path, text.encode("cp1251"))


def fb2(paras, encoding_name, chapter_every=50):
    sections = []
    for i in range(0, len(paras), chapter_every):
        ps = "".join(f"<p>{p}</p>\n" for p in paras[i:i + chapter_every])
        sections.append(f"<section><title><p>{title(i // chapter_every)}</p></title>\n{ps}</section>\n")
    return (f'<?xml version="1.0" encoding="{encoding_name}"?>\n'
            '<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" '
            'xmlns:l="http://www.w3.org/1999/xlink">\n'
            "<description><title-info><genre>prose_classic</genre><author><first-name>Лев"
            "</first-name><last-name>Толстой</last-name></author><book-title>Война и мир"
            "</book-title><lang>ru</lang></title-info></description>\n"
            "<body>\n" + "".join(sections) + "</body>\n</FictionBook>\n")


def html(paras, charset, chapter_every=50):
    body = []
    for i, p in enumerate(paras):
        if i % chapter_every == 0:
            body.append(f"<h1>{title(i // chapter_every)}</h1>")
        body.append(f"<p>{p}</p>")
    return (f'<!DOCTYPE html>\n<html lang="ru"><head><meta charset="{charset}">'
            "<title>Война и мир</title></head>\n<body>\n" + "\n".join(body) + "\n</body></html>\n")


def plain(paras, chapter_every=50):
    out = []
    for i, p in enumerate(paras):
        if i % chapter_every == 0:
            out += ["", title(i // chapter_every), ""]
        out.append("    " + p)
    return "\n".join(out) + "\n"


UTF16 = {"le": ("utf-16-le", b"\xff\xfe"), "be": ("utf-16-be", b"\xfe\xff")}


def utf16(kind, order):
    codec, bom = UTF16[order]

    def make(path):
        paras = paragraphs(10 + len(kind) + len(order) * 7 + (order == "be"), 300)
        text = {"fb2": lambda: fb2(paras, "UTF-16"), "html": lambda: html(paras, "utf-16"),
                "txt": lambda: plain(paras)}[kind]()
        write(path, bom + text.encode(codec))
    return make


# UTF-8 with two stray bytes in paragraph 500 of 1000: a lone cp1251 "й" and an 0xFF.
def stray(kind):
    def make(path):
        paras = paragraphs(20 + len(kind), 1000)
        marker = "\ue000"
        words = paras[499].split(" ")
        words[2] += marker
        words[-3] += marker
        paras[499] = " ".join(words)
        text = fb2(paras, "UTF-8") if kind == "fb2" else html(paras, "utf-8")
        data = text.encode("utf-8")
        first = data.index(marker.encode("utf-8"))
        data = data.replace(marker.encode("utf-8"), b"\xe9", 1)
        data = data.replace(marker.encode("utf-8"), b"\xff", 1)
        assert first > 0 and marker.encode("utf-8") not in data
        write(path, data)
    return make


# A DOCX whose body holds a horizontal rule, as Word writes one: a VML rect with o:hr="t".
def docx_hr(path):
    paras = paragraphs(30, 200)
    w = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
    ns = (f'{w} xmlns:v="urn:schemas-microsoft-com:vml" '
          'xmlns:o="urn:schemas-microsoft-com:office:office" '
          'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
    rule = ('<w:p><w:r><w:pict><v:rect id="_x0000_i1025" style="width:0;height:1.5pt" '
            'o:hralign="center" o:hrstd="t" o:hr="t" fillcolor="#a0a0a0" stroked="f"/>'
            "</w:pict></w:r></w:p>")
    body = []
    for i, p in enumerate(paras):
        if i % 50 == 0:
            body.append(f'<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>{title(i // 50)}'
                        "</w:t></w:r></w:p>")
        if i == 100:
            body.append(rule)
        body.append(f'<w:p><w:r><w:t xml:space="preserve">{p}</w:t></w:r></w:p>')
    document = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document {ns}>'
                "<w:body>" + "".join(body) + "<w:sectPr/></w:body></w:document>")
    styles = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:styles {w}>'
              '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>'
              '</w:style><w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>'
              '<w:basedOn w:val="Normal"/><w:pPr><w:outlineLvl w:val="0"/></w:pPr></w:style>'
              "</w:styles>")
    types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
             'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
             'officedocument.wordprocessingml.document.main+xml"/>'
             '<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-'
             'officedocument.wordprocessingml.styles+xml"/></Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
            'relationships/officeDocument" Target="word/document.xml"/></Relationships>')
    doc_rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                'relationships/styles" Target="styles.xml"/></Relationships>')
    with zipfile.ZipFile(path, "w") as z:
        for name, data in [("[Content_Types].xml", types), ("_rels/.rels", rels),
                           ("word/_rels/document.xml.rels", doc_rels),
                           ("word/document.xml", document), ("word/styles.xml", styles)]:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


# name: (maker, pandoc's reader, encoding)
FIXTURES = {
    "librus-dl.html": (librus_dl, "html", "cp1251"),
    "librus-http-equiv-no-dl.html": (librus_http_equiv, "html", "cp1251"),
    "librus-no-charset.html": (librus_no_charset, "html", "cp1251"),
    "unclosed-font.html": (lambda p: unclosed(p, '<font face="Times New Roman" size=3>', 4, "cp1251"),
                           "html", "cp1251"),
    "unclosed-i.html": (lambda p: unclosed(p, "<i>", 5), "html", "utf-8"),
    "unclosed-blockquote.html": (lambda p: unclosed(p, "<blockquote>", 6), "html", "utf-8"),
    "unclosed-div-p.html": (lambda p: unclosed(p, "<div><p>", 7), "html", "utf-8"),
    "pre-6mb.html": (lambda p: pre_book(p, 100000, True, 8), "html", "cp1251"),
    "pre-21mb.html": (lambda p: pre_book(p, 330000, False, 9), "html", "cp1251"),
    "utf16le.fb2": (utf16("fb2", "le"), "fb2", "utf-16"),
    "utf16be.fb2": (utf16("fb2", "be"), "fb2", "utf-16"),
    "utf16le.html": (utf16("html", "le"), "html", "utf-16"),
    "utf16be.html": (utf16("html", "be"), "html", "utf-16"),
    "utf16le.txt": (utf16("txt", "le"), "plain", "utf-16"),
    "utf16be.txt": (utf16("txt", "be"), "plain", "utf-16"),
    "stray-bytes.html": (stray("html"), "html", "stray"),
    "stray-bytes.fb2": (stray("fb2"), "fb2", "stray"),
    "horizontal-rule.docx": (docx_hr, "docx", "utf-8"),
}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if sys.argv[1] == "--list":
        print("\n".join(FIXTURES))
        return
    out = sys.argv[1]
    names = sys.argv[2:] or list(FIXTURES)
    os.makedirs(out, exist_ok=True)
    for name in names:
        make, reader, encoding = FIXTURES[name]
        make(os.path.join(out, name))
        print(name, reader, encoding)


if __name__ == "__main__":
    main()
