#include "document_fixtures.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <zip.h>

#include <cstring>

#include "fs/run_error.h"
#include "fs/safe_file.h"
#include "test_folder.h"

// A failed ASSERT returns from this function only; the calling test goes on unless it checks for a
// fatal failure itself.
void writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(za, nullptr);
  for (const ZipEntry& entry : entries) {
    // The final 0 leaves the buffer with the caller, and libzip does not copy it. The bytes are
    // read only in zip_close, so entries must stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(za, entry.bytes.data(), entry.bytes.size(), 0);
    ASSERT_NE(source, nullptr);
    const zip_int64_t index = zip_file_add(za, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << zip_strerror(za);
    // Level 0 asks for the method's default level, not for no compression; storing is chosen by
    // the method.
    zip_set_file_compression(za, static_cast<zip_uint64_t>(index),
                             entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    if (entry.encrypted) {
      const zip_uint64_t at = static_cast<zip_uint64_t>(index);
      ASSERT_EQ(zip_file_set_encryption(za, at, ZIP_EM_AES_256, "secret"), 0);
    }
  }
  // libzip writes the archive here, so a full disk or an unwritable path shows up at this call
  // rather than at the ones above.
  ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

void forgeFirstSize(const std::filesystem::path& path, uint32_t size) {
  std::string bytes = readBytes(path);
  const auto put = [&](size_t at) {
    // Zip numbers are little-endian: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  };
  ASSERT_EQ(bytes.substr(0, 4), std::string("PK\3\4", 4));
  // In a local header the unpacked size is at offset 22, and in a central directory header at 24.
  // The packed size and the checksum stay true, so only the declared size lies.
  put(22);
  // This takes the first place where the signature occurs, so the packed data of the members must
  // not contain these four bytes.
  const size_t central = bytes.find(std::string("PK\1\2", 4));
  ASSERT_NE(central, std::string::npos);
  put(central + 24);
  writeBytes(path, bytes);
}

std::string inWindows1251(const std::string& utf8) {
  iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
  // EXPECT is used because ASSERT needs a function that returns void.
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = utf8;
  // Windows-1251 spends one byte on a character and UTF-8 at least one, so the output cannot
  // outgrow the input.
  std::string out(in.size() + 16, '\0');
  char* from = in.data();
  size_t left = in.size();
  char* to = out.data();
  size_t room = out.size();
  // iconv moves both pointers and lowers both counts as it works. It returns -1 for a character
  // that Windows-1251 lacks, which fails the test and prints the text.
  EXPECT_NE(iconv(cd, &from, &left, &to, &room), static_cast<size_t>(-1)) << utf8;
  iconv_close(cd);
  // What is left of room was not written. For "книга", 10 bytes in UTF-8, the buffer has 26 bytes,
  // 21 remain, and the result is cut to 5.
  out.resize(out.size() - room);
  return out;
}

std::string fb2Book(const std::string& encoding) {
  // The raw literal is interrupted for the soft hyphen, since escapes are not interpreted inside
  // one. The line break and the runs of spaces in that paragraph are there for the reader to fold.
  const std::string xml = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" +
                          R"(
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0"
             xmlns:l="http://www.w3.org/1999/xlink">
 <description><title-info><book-title>Книга</book-title></title-info></description>
 <body>
  <section>
   <title><p>Глава первая</p></title>
   <p>Пер)"
                          "\xC2\xAD"
                          R"(вый
      абзац   со сноской<a l:href="#n1" type="note">1</a>.</p>
   <poem><stanza><v>Буря мглою небо кроет,</v><v>Вихри снежные крутя.</v></stanza></poem>
   <image l:href="#pic"/>
  </section>
  <section><title><p>Глава вторая</p></title><p>Второй абзац.</p></section>
 </body>
 <body name="notes">
  <title><p>Примечания</p></title>
  <section id="n1"><title><p>1</p></title><p>Текст сноски.</p></section>
 </body>
 <binary id="pic" content-type="image/png">iVBORw0KGgo=</binary>
</FictionBook>
)";
  // The comparison is exact: any other spelling, even "utf-8", gives Windows-1251 bytes under
  // whatever name the declaration carries.
  return encoding == "UTF-8" ? xml : inWindows1251(xml);
}

namespace {

// The two lines of verse share one paragraph and are parted only by a br; the image stands in a
// paragraph without text.
const char* kPoemHtml =
    "<p>Буря мглою небо кроет,<br/>Вихри снежные крутя.</p>\n<p><img src=\"pic.png\"/></p>\n";

}  // namespace

std::string xhtml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
         "xmlns:epub=\"http://www.idpf.org/2007/ops\">\n"
         "<head><title>Книга</title></head>\n<body>\n" +
         body + "</body></html>\n";
}

namespace {

// The package lies in OEBPS, so the paths in its manifest are relative to that folder and not to
// the root of the archive.
std::string container() {
  return "<?xml version=\"1.0\"?>\n"
         "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
         "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
         "media-type=\"application/oebps-package+xml\"/></rootfiles></container>\n";
}

}  // namespace

// Any version other than 3 gives the EPUB 2 book.
std::vector<ZipEntry> epubBook(int version) {
  if (version == 3) {
    // The manifest names the second chapter first, and only the spine gives the reading order. The
    // href "Text/b%20two.xhtml" has to be percent-decoded to find the member "Text/b two.xhtml".
    // The nav document is absent from the spine.
    const std::string opf =
        "<?xml version=\"1.0\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" "
        "version=\"3.0\"><metadata/><manifest>"
        "<item id=\"two\" href=\"Text/b%20two.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
        "properties=\"nav\"/>"
        "<item id=\"one\" href=\"Text/a.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"pic\" href=\"pic.png\" media-type=\"image/png\"/>"
        "</manifest><spine><itemref idref=\"one\"/><itemref idref=\"two\"/></spine></package>";
    // The EPUB container format wants mimetype as the first member, uncompressed, so the order of
    // this list matters.
    return {{"mimetype", "application/epub+zip", true},
            {"META-INF/container.xml", container()},
            {"OEBPS/content.opf", opf},
            {"OEBPS/nav.xhtml", xhtml("<nav epub:type=\"toc\"><ol><li>Оглавление</li></ol></nav>")},
            {"OEBPS/Text/b two.xhtml", xhtml("<h1>Глава вторая</h1><p>Второй абзац.</p>")},
            {"OEBPS/Text/a.xhtml",
             xhtml(std::string("<h1>Глава первая</h1>\n<p>Пер&#173;вый абзац со сноской"
                               "<a epub:type=\"noteref\" href=\"#n1\">1</a>.</p>\n") +
                   kPoemHtml +
                   "<aside epub:type=\"footnote\" id=\"n1\"><p>[1] Текст сноски.</p></aside>\n")},
            {"OEBPS/pic.png", "\x89PNG"}};
  }
  // The notes stand between the two chapters in the spine but are marked linear="no", so a reader
  // that ignores the mark would put them in the middle of the text.
  const std::string opf =
      "<?xml version=\"1.0\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" "
      "version=\"2.0\"><metadata/><manifest>"
      "<item id=\"notes\" href=\"notes.html\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"two\" href=\"two.html\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"one\" href=\"one.html\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
      "</manifest><spine toc=\"ncx\"><itemref idref=\"one\"/>"
      "<itemref idref=\"notes\" linear=\"no\"/><itemref idref=\"two\"/></spine></package>";
  // The first chapter uses &shy;, a name that HTML defines but plain XML does not, and its note
  // link leads to another member, notes.html.
  return {
      {"mimetype", "application/epub+zip", true},
      {"META-INF/container.xml", container()},
      {"OEBPS/content.opf", opf},
      {"OEBPS/toc.ncx", "<ncx/>"},
      {"OEBPS/notes.html", xhtml("<h2>Примечания</h2><p id=\"n1\">[1] Текст сноски.</p>")},
      {"OEBPS/two.html", xhtml("<h2>Глава вторая</h2><p>Второй абзац.</p>")},
      {"OEBPS/one.html", xhtml(std::string("<h2>Глава первая</h2>\n<p>Пер&shy;вый абзац со сноской"
                                           "<a href=\"notes.html#n1\">[1]</a>.</p>\n") +
                               kPoemHtml)}};
}

// The script in the head holds markup inside a string, which must not be taken for a paragraph.
// The footnote's first letter is written as &#1058;, the Cyrillic Т, so numeric references have to
// be decoded too.
std::string htmlBook() {
  return std::string(
             "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Книга</title>\n"
             "<style>p { color: red }</style>\n"
             "<script>var s = \"<p>не текст</p>\";</script></head>\n<body>\n"
             "<h1>Глава первая</h1>\n<p>Пер&shy;вый&nbsp;абзац со сноской"
             "<a epub:type=\"noteref\" href=\"#n1\">1</a>.</p>\n") +
         kPoemHtml +
         "<h1>Глава вторая</h1>\n<p>Второй абзац.</p>\n"
         "<aside epub:type=\"footnote\" id=\"n1\"><p>[1] &#1058;екст сноски.</p></aside>\n"
         "<script>document.write('скрипт')</script>\n</body></html>\n";
}

std::vector<ZipEntry> docxBook() {
  const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  // The first word is split over two runs with a soft hyphen element between them, so runs must be
  // joined without adding spaces. The field code PAGE and the deleted text are no part of what a
  // reader sees.
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document " + w +
      "><w:body>"
      "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Глава первая</w:t></w:r></w:p>"
      "<w:p><w:r><w:t xml:space=\"preserve\">Пер</w:t></w:r><w:r><w:softHyphen/></w:r>"
      "<w:r><w:t xml:space=\"preserve\">вый абзац со   сноской</w:t></w:r>"
      "<w:r><w:footnoteReference w:id=\"2\"/></w:r><w:r><w:t>.</w:t></w:r>"
      "<w:r><w:instrText>PAGE</w:instrText></w:r><w:del><w:r><w:delText>стёрто</w:delText>"
      "</w:r></w:del></w:p>"
      "<w:p><w:r><w:t>Буря мглою небо кроет,</w:t><w:br/><w:t>Вихри снежные "
      "крутя.</w:t></w:r></w:p>"
      "<w:p><w:r><w:drawing><wp:inline xmlns:wp=\"urn:wp\" descr=\"pic\"/></w:drawing></w:r></w:p>"
      "<w:p><w:pPr><w:pStyle w:val=\"a3\"/></w:pPr><w:r><w:t>Глава вторая</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>Второй абзац.</w:t></w:r></w:p>"
      "<w:sectPr/></w:body></w:document>";
  // The second chapter's style id, a3, says nothing about headings; only the name "heading 1"
  // given here makes it one. The first chapter uses the id Heading1, which this part does not
  // define.
  const std::string styles = "<?xml version=\"1.0\"?>\n<w:styles " + w +
                             "><w:style w:type=\"paragraph\" w:styleId=\"a3\">"
                             "<w:name w:val=\"heading 1\"/></w:style></w:styles>";
  // The separator is a footnote by its element but not by its meaning. The note that the text
  // refers to is found by its id, 2.
  const std::string footnotes =
      "<?xml version=\"1.0\"?>\n<w:footnotes " + w +
      "><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p>"
      "</w:footnote><w:footnote w:id=\"2\"><w:p><w:r><w:footnoteRef/></w:r>"
      "<w:r><w:t xml:space=\"preserve\"> Текст сноски.</w:t></w:r></w:p></w:footnote>"
      "</w:footnotes>";
  return {{"[Content_Types].xml", "<Types/>"},
          {"word/document.xml", document},
          {"word/styles.xml", styles},
          {"word/footnotes.xml", footnotes}};
}

std::vector<ZipEntry> odtBook() {
  // Here the note's body sits inside the paragraph that refers to it, so it has to be lifted out
  // of the sentence. text:s with a count of 3 stands for three spaces, and the annotation is an
  // editor's remark, not book text.
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
      "<office:automatic-styles/><office:body><office:text>"
      "<text:sequence-decls><text:sequence-decl text:name=\"Figure\"/></text:sequence-decls>"
      "<text:h text:outline-level=\"1\">Глава первая</text:h>"
      "<text:p>Пер\xC2\xAD"
      "вый абзац<text:s text:c=\"3\"/>со сноской"
      "<text:note text:id=\"ftn1\" text:note-class=\"footnote\">"
      "<text:note-citation>1</text:note-citation>"
      "<text:note-body><text:p>Текст сноски.</text:p></text:note-body></text:note>.</text:p>"
      "<text:p>Буря мглою небо кроет,<text:line-break/>Вихри снежные крутя.</text:p>"
      "<text:p><draw:frame><draw:image xlink:href=\"Pictures/pic.png\"/></draw:frame></text:p>"
      "<text:h text:outline-level=\"1\">Глава вторая</text:h>"
      "<office:annotation><text:p>заметка</text:p></office:annotation>"
      "<text:p>Второй абзац.</text:p>"
      "</office:text></office:body></office:document-content>";
  return {{"mimetype", "application/vnd.oasis.opendocument.text", true},
          {"content.xml", content},
          {"META-INF/manifest.xml", "<manifest/>"}};
}

namespace {

const char kDocxNamespaces[] =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

}  // namespace

std::vector<ZipEntry> docxWith(const std::string& body, const std::string& footnotes,
                               const std::string& endnotes) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  std::vector<ZipEntry> entries = {
      {"[Content_Types].xml", "<Types/>"},
      {"word/document.xml", head + "<w:document " + kDocxNamespaces + "><w:body>" + body +
                                "<w:sectPr/></w:body></w:document>"}};
  if (!footnotes.empty())
    entries.push_back({"word/footnotes.xml", head + "<w:footnotes " + kDocxNamespaces + ">" +
                                                 footnotes + "</w:footnotes>"});
  if (!endnotes.empty())
    entries.push_back({"word/endnotes.xml",
                       head + "<w:endnotes " + kDocxNamespaces + ">" + endnotes + "</w:endnotes>"});
  return entries;
}

std::vector<ZipEntry> odtWith(const std::string& text) {
  return {{"mimetype", "application/vnd.oasis.opendocument.text", true},
          {"content.xml",
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\">"
           "<office:automatic-styles/><office:body><office:text>" +
               text + "</office:text></office:body></office:document-content>"}};
}

std::vector<ZipEntry> encryptedEpubBook() {
  std::vector<ZipEntry> entries = epubBook(3);
  // Only the declaration is added: the chapter's own bytes stay readable, so a refusal must come
  // from this member and not from a failed parse.
  entries.push_back(
      {"META-INF/encryption.xml",
       "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
       "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
       "<enc:EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#aes128-cbc\"/>"
       "<enc:CipherData><enc:CipherReference URI=\"OEBPS/Text/a.xhtml\"/></enc:CipherData>"
       "</enc:EncryptedData></encryption>"});
  return entries;
}

BookText documentAt(const std::filesystem::path& path, DocumentFormat format,
                    const DocumentLimits& limits, const ParseOptions& options) {
  const InFile source(path);
  // The format is set by the caller and recogniseFormat is not asked, so a test can have a file
  // read as a format its content does not show.
  RecognisedFormat recognised{format, nullptr};
  return documentText(source, recognised, limits, options);
}

std::string zipDocumentText(const std::vector<ZipEntry>& entries, DocumentFormat format) {
  writeZip("document.zip", entries);
  return documentAt("document.zip", format).text;
}

DocumentFormat formatAt(const std::filesystem::path& path) {
  return recogniseFormat(InFile(path)).format;
}

std::string runErrorText(const std::function<void()>& call) {
  try {
    call();
  } catch (const RunError& error) {
    return error.kind() + ": " + error.what();
  }
  return "(nothing thrown)";
}
