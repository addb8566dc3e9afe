#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document_fixtures.h"
#include "documents/document_text.h"
#include "test_folder.h"

namespace {

const char* kContainer =
    "<?xml version=\"1.0\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
    "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
    "media-type=\"application/oebps-package+xml\"/></rootfiles></container>\n";

std::string package(const std::string& manifest, const std::string& spine,
                    const std::string& toc = {}) {
  return "<?xml version=\"1.0\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" "
         "version=\"3.0\"><metadata/><manifest>" +
         manifest + "</manifest><spine" + (toc.empty() ? "" : " toc=\"" + toc + "\"") + ">" +
         spine + "</spine></package>";
}

std::string item(const std::string& id, const std::string& href,
                 const std::string& type = "application/xhtml+xml",
                 const std::string& properties = {}) {
  return "<item id=\"" + id + "\" href=\"" + href + "\" media-type=\"" + type + "\"" +
         (properties.empty() ? "" : " properties=\"" + properties + "\"") + "/>";
}

std::string itemref(const std::string& id) { return "<itemref idref=\"" + id + "\"/>"; }

const std::string kChapters = xhtml(
    "<h1>Глава первая</h1><p>Начало.</p><h2 id=\"a\">Часть А</h2><p>Абзац А.</p>"
    "<div id=\"b\"><h2>Часть Б</h2><p>Абзац Б.</p></div>");
const std::string kEnd = xhtml("<h1>Эпилог</h1><p>Конец.</p>");

BookText bookOf(const std::vector<ZipEntry>& extra, const std::string& opf,
                const ParseOptions& options = {}) {
  std::vector<ZipEntry> entries = {{"mimetype", "application/epub+zip", true},
                                   {"META-INF/container.xml", kContainer},
                                   {"OEBPS/content.opf", opf},
                                   {"OEBPS/ch.xhtml", kChapters},
                                   {"OEBPS/end.xhtml", kEnd}};
  entries.insert(entries.end(), extra.begin(), extra.end());
  writeZip("book.epub", entries);
  return documentAt("book.epub", DocumentFormat::kEpub, {}, options);
}

// The offset of the line that is title in text, as contents gives it.
std::string entry(const std::string& text, const std::string& line, const std::string& title) {
  const std::string bytes = inWindows1251(line);
  const size_t at = text.starts_with(bytes + "\r\n") ? 0 : text.find("\n" + bytes + "\r\n") + 1;
  return std::to_string(at) + " " + inWindows1251(title) + "\r\n";
}

const ParseOptions kWays[] = {{0, kPieceBytes}, {3, 1}};

// A spine that names one document many times, by several items and by fragments of it, reads
// it once, at its first place.
TEST(EpubNavigation, EachDocumentIsReadOnce) {
  TestFolder folder;
  const std::string opf = package(item("ch", "ch.xhtml") + item("ch-a", "ch.xhtml#a") +
                                      item("ch-b", "ch.xhtml#b") + item("end", "end.xhtml"),
                                  itemref("ch") + itemref("ch-a") + itemref("ch-b") +
                                      itemref("ch") + itemref("end") + itemref("ch-a"));
  for (const ParseOptions& options : kWays) {
    const BookText book = bookOf({}, opf, options);
    EXPECT_EQ(book.text, inWindows1251("Глава первая\r\n\r\nНачало.\r\n\r\nЧасть А\r\n\r\n"
                                       "Абзац А.\r\n\r\nЧасть Б\r\n\r\nАбзац Б.\r\n\r\n"
                                       "Эпилог\r\n\r\nКонец.\r\n"));
    EXPECT_EQ(book.contents, entry(book.text, "Глава первая", "Глава первая") +
                                 entry(book.text, "Часть А", "Часть А") +
                                 entry(book.text, "Часть Б", "Часть Б") +
                                 entry(book.text, "Эпилог", "Эпилог"));
  }
}

// The package's navigation names the contents, each title once, at the place it points to;
// the EPUB 3 navigation document comes before the NCX.
TEST(EpubNavigation, ContentsComeFromTheNavigation) {
  const std::string nav = xhtml(
      "<nav epub:type=\"landmarks\"><ol><li><a href=\"end.xhtml\">Не то</a></li></ol></nav>"
      "<nav epub:type=\"toc\"><ol><li><a href=\"ch.xhtml\">Первая глава</a><ol>"
      "<li><a href=\"ch.xhtml#a\">Раздел  А</a></li><li><a href=\"ch.xhtml#b\">Раздел Б</a></li>"
      "<li><a href=\"ch.xhtml#b\">Раздел Б</a></li><li><a href=\"ch.xhtml#gone\">Нет</a></li>"
      "</ol></li><li><a href=\"end.xhtml\">Конец книги</a></li></ol></nav>");
  const std::string ncx =
      "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><navMap>"
      "<navPoint><navLabel><text>Из NCX</text></navLabel><content src=\"ch.xhtml\"/>"
      "<navPoint><navLabel><text>Из NCX, Б</text></navLabel><content src=\"ch.xhtml#b\"/>"
      "</navPoint></navPoint></navMap></ncx>";
  const std::string manifest =
      item("ch", "ch.xhtml") + item("end", "end.xhtml") + item("ncx", "toc.ncx", "x");
  const struct {
    const char* label;
    std::vector<ZipEntry> extra;
    std::string opf;
    std::vector<std::pair<const char*, const char*>> want;  // line, title
  } cases[] = {
      {"nav",
       {{"OEBPS/nav.xhtml", nav}, {"OEBPS/toc.ncx", ncx}},
       package(manifest + item("nav", "nav.xhtml", "application/xhtml+xml", "nav"),
               itemref("ch") + itemref("end"), "ncx"),
       {{"Глава первая", "Первая глава"},
        {"Часть А", "Раздел А"},
        {"Часть Б", "Раздел Б"},
        {"Эпилог", "Конец книги"}}},
      {"ncx",
       {{"OEBPS/toc.ncx", ncx}},
       package(manifest, itemref("ch") + itemref("end"), "ncx"),
       {{"Глава первая", "Из NCX"}, {"Часть Б", "Из NCX, Б"}}},
      {"damaged nav: the headings",
       {{"OEBPS/nav.xhtml", "<html><nav"}},
       package(manifest + item("nav", "nav.xhtml", "application/xhtml+xml", "nav"),
               itemref("ch") + itemref("end")),
       {{"Глава первая", "Глава первая"},
        {"Часть А", "Часть А"},
        {"Часть Б", "Часть Б"},
        {"Эпилог", "Эпилог"}}},
  };
  for (const auto& c : cases) {
    for (const ParseOptions& options : kWays) {
      SCOPED_TRACE(testing::Message() << c.label << ", threads " << options.threads);
      TestFolder folder;
      const BookText book = bookOf(c.extra, c.opf, options);
      std::string want;
      for (const auto& [line, title] : c.want) want += entry(book.text, line, title);
      EXPECT_EQ(book.contents, want);
    }
  }
}

// A document past 16 MB is read as it is inflated: the same text and the same places.
TEST(EpubNavigation, LargeDocumentReadAsAStream) {
  std::string paragraphs;
  while (paragraphs.size() < (size_t{17} << 20)) paragraphs += "<p>Абзац длинной главы.</p>\n";
  const std::string large = xhtml("<h1>Глава</h1>" + paragraphs + "<h2 id=\"z\">Конец</h2>");
  const std::string nav = xhtml(
      "<nav epub:type=\"toc\"><ol><li><a href=\"big.xhtml\">Глава</a></li>"
      "<li><a href=\"big.xhtml#z\">Конец</a></li><li><a "
      "href=\"end.xhtml\">Эпилог</a></li></ol></nav>");
  const std::string opf = package(item("big", "big.xhtml") + item("end", "end.xhtml") +
                                      item("nav", "nav.xhtml", "application/xhtml+xml", "nav"),
                                  itemref("big") + itemref("end"));
  for (const ParseOptions& options : kWays) {
    TestFolder folder;
    const BookText book =
        bookOf({{"OEBPS/big.xhtml", large}, {"OEBPS/nav.xhtml", nav}}, opf, options);
    ASSERT_TRUE(
        book.text.ends_with(inWindows1251("Абзац длинной главы.\r\n\r\nКонец\r\n\r\n"
                                          "Эпилог\r\n\r\nКонец.\r\n")));
    EXPECT_EQ(book.contents, entry(book.text, "Глава", "Глава") +
                                 entry(book.text, "Конец", "Конец") +
                                 entry(book.text, "Эпилог", "Эпилог"));
  }
}

// A title of characters Windows-1251 has not keeps the book, titles and all, in UTF-8.
TEST(EpubNavigation, TitleOutsideTheCodePageKeepsUtf8) {
  TestFolder folder;
  const std::string nav =
      xhtml("<nav epub:type=\"toc\"><ol><li><a href=\"ch.xhtml\">第一章</a></li></ol></nav>");
  const BookText book = bookOf(
      {{"OEBPS/nav.xhtml", nav}},
      package(item("ch", "ch.xhtml") + item("nav", "nav.xhtml", "application/xhtml+xml", "nav"),
              itemref("ch")));
  EXPECT_FALSE(book.windows1251);
  EXPECT_EQ(book.contents, "0 第一章\r\n");
  EXPECT_TRUE(book.text.starts_with("Глава первая\r\n"));
}

}  // namespace
