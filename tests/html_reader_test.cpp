#include "documents/html_reader.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <libxml/parser.h>
#include <libxml/xmlmemory.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "documents/document_fault.h"
#include "documents/parse_ahead.h"
#include "documents/text_encoding.h"

namespace {

// Returns utf8 in encoding, converted by the system's iconv.
std::string encoded(const std::string& utf8, const char* encoding) {
  iconv_t cd = iconv_open(encoding, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << encoding;
  std::string in = utf8;
  std::string out(in.size() * 4 + 16, '\0');
  char* from = in.data();
  size_t left = in.size();
  char* to = out.data();
  size_t room = out.size();
  EXPECT_NE(iconv(cd, &from, &left, &to, &room), static_cast<size_t>(-1)) << encoding;
  iconv_close(cd);
  out.resize(out.size() - room);
  return out;
}

std::string utf16(std::u16string_view text, Utf16Order order, bool mark) {
  std::string bytes;
  const auto put = [&](char16_t c) {
    const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
    bytes += order == Utf16Order::kLittleEndian ? low : high;
    bytes += order == Utf16Order::kLittleEndian ? high : low;
  };
  if (mark) put(0xFEFF);
  for (char16_t c : text) put(c);
  return bytes;
}

// Hands the bytes out at most size at a time, as a slow source would.
class SmallPieces : public ByteSource {
 public:
  SmallPieces(std::string_view bytes, size_t size) : bytes_(bytes), size_(size) {}
  size_t read(char* out, size_t size) override { return bytes_.read(out, std::min(size, size_)); }

 private:
  MemorySource bytes_;
  size_t size_;
};

BookText readFrom(ByteSource& source, const HtmlHooks& hooks = {}) {
  BookTextBuilder out;
  readHtml(source, "x.xhtml", out, hooks);
  return out.finish();
}

// Returns text in UTF-8, whichever encoding the book took.
std::string utf8Of(const BookText& book, const std::string& text) {
  if (!book.windows1251) return text;
  std::string utf8;
  const std::unique_ptr<TextDecoder> decoder = textDecoder("windows-1251");
  decoder->feed(text, utf8);
  decoder->finish(utf8);
  return utf8;
}

std::string utf8Text(const BookText& book) { return utf8Of(book, book.text); }

std::string textOf(std::string_view bytes) {
  MemorySource source(bytes);
  return utf8Text(readFrom(source));
}

std::string faultOf(std::string_view bytes) {
  try {
    textOf(bytes);
  } catch (const DocumentFault& fault) {
    return fault.what();
  }
  return "(nothing thrown)";
}

const std::string kSentence =
    "Всё смешалось в доме Облонских. Жена узнала, что муж был в связи с бывшею в их доме "
    "француженкою-гувернанткой";

std::string paragraph(int i) { return "Абзац " + std::to_string(i) + ". " + kSentence; }

// The lines of n paragraphs, each in a line of its own.
std::string paragraphLines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += paragraph(i) + ".\r\n";
  return text;
}

// A page as lib.ru keeps its books: each paragraph a <dd> never closed, in Windows-1251.
TEST(HtmlReader, LibRuPageGivesOneLinePerParagraph) {
  for (const bool meta : {true, false}) {
    SCOPED_TRACE(meta ? "with a meta charset" : "undeclared");
    std::string page = "<html><head><title>Lib.Ru: Лев Толстой. Анна Каренина</title>\n" +
                       std::string(meta ? "<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                          "charset=windows-1251\">\n"
                                        : "") +
                       "</head><body>\n<h2>Лев Толстой. Анна Каренина</h2>\n";
    for (int i = 0; i < 1000; ++i)
      page += "<dd>&nbsp;&nbsp; <i>Абзац " + std::to_string(i) + ".</i> " + kSentence + ".\n";
    page += "</body></html>\n";
    EXPECT_EQ(textOf(encoded(page, "WINDOWS-1251")),
              "Лев Толстой. Анна Каренина\r\n\r\n" + paragraphLines(1000));
  }
}

// Elements left open by the hundred nest as deep as they go, and the page reads as a browser
// shows it.
TEST(HtmlReader, UnclosedElementsAreReadWhateverTheirNumber) {
  const struct {
    const char* element;
    bool block;
  } cases[] = {
      {"<font size=\"2\">", false}, {"<i>", false}, {"<blockquote>", true}, {"<div><p>", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    std::string page = "<html><body>", want;
    for (int i = 0; i < 400; ++i) {
      page += std::string(c.element) + paragraph(i) + ".\n";
      want += paragraph(i) + (c.block ? ".\r\n" : ". ");
    }
    if (!c.block) want.back() = '\r', want += '\n';
    EXPECT_EQ(textOf(page + "</body></html>"), want);
  }
}

// A book kept as one <pre> keeps every line whatever its size.
TEST(HtmlReader, PreformattedBookKeepsEveryLine) {
  constexpr int kLines = 210'000;
  std::string text, lines;
  for (int i = 0; i < kLines; ++i) {
    const std::string line = "Строка " + std::to_string(i) + ": " + kSentence;
    text += line + "\n";
    lines += line + "\r\n";
  }
  const std::string page = encoded("<html><head><meta charset=\"windows-1251\"></head><body><pre>" +
                                       text + "</pre></body></html>",
                                   "WINDOWS-1251");
  ASSERT_GT(page.size(), 12u << 20);
  MemorySource source(page);
  const std::string book = readFrom(source).text;
  const std::string want = encoded(lines, "WINDOWS-1251");
  size_t count = 0;
  for (size_t at = 0; (at = book.find("\r\n", at)) != std::string::npos; at += 2) ++count;
  EXPECT_EQ(count, static_cast<size_t>(kLines));
  const size_t differs =
      std::mismatch(book.begin(), book.end(), want.begin(), want.end()).first - book.begin();
  EXPECT_EQ(differs, want.size()) << "from: " << book.substr(differs, 100);
  EXPECT_EQ(book.size(), want.size());
}

// Each page is read whole and in small pieces: a character cut between two pieces, UTF-16's
// odd byte or surrogate pair among them, is read whole all the same.
struct EncodingCase {
  const char* label;
  std::string bytes;
  std::string want;
};

std::vector<EncodingCase> encodingCases() {
  const std::u16string page =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><html><head><meta charset=\"utf-16\"></head>"
      u"<body><p>Всё смешалось \U0001F600</p><p>Второй абзац</p></body></html>";
  const std::string pageText = "Всё смешалось \U0001F600\r\nВторой абзац\r\n";
  // Enough letters for the guess to tell the encodings apart.
  const std::string russian = "<html><body><p>" + paragraph(1) + "</p><p>" + paragraph(2) +
                              "</p><p>" + paragraph(3) + "</p></body></html>";
  const std::string russianText =
      paragraph(1) + "\r\n" + paragraph(2) + "\r\n" + paragraph(3) + "\r\n";
  std::string stray = "<html><body>", strayText;
  for (int i = 0; i < 1000; ++i) {
    const std::string bad = i == 500 ? "\xFF" : "";
    stray += "<p>" + paragraph(i) + bad + " и" + bad + "</p>\n";
    strayText += paragraph(i) + (i == 500 ? "\uFFFD и\uFFFD" : " и") + "\r\n";
  }
  // A meta past the first 4 KiB, which neither the reader nor libxml2 heeds: libxml2 would read
  // the pieces after it in KOI8-R.
  std::string late = "<html><head><meta name=\"description\" content=\"" + std::string(5000, 'x') +
                     "\"><meta charset=\"koi8-r\"></head><body>";
  for (int i = 0; i < 400; ++i) late += "<p>" + paragraph(i) + ".</p>\n";
  return {
      {"UTF-16LE with its mark", utf16(page, Utf16Order::kLittleEndian, true), pageText},
      {"UTF-16BE with its mark", utf16(page, Utf16Order::kBigEndian, true), pageText},
      {"UTF-16LE by its \"<\"", utf16(page, Utf16Order::kLittleEndian, false), pageText},
      {"UTF-16BE by its \"<\"", utf16(page, Utf16Order::kBigEndian, false), pageText},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + russian, russianText},
      {"UTF-8 with two stray bytes in paragraph 500", stray, strayText},
      {"Windows-1251 undeclared", encoded(russian, "WINDOWS-1251"), russianText},
      {"KOI8-R undeclared", encoded(russian, "KOI8-R"), russianText},
      {"CP866 undeclared", encoded(russian, "CP866"), russianText},
      {"KOI8-R by a meta's content",
       encoded("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
               "charset=KOI8-R\"></head><body><p>Ёлка</p></body></html>",
               "KOI8-R"),
       "Ёлка\r\n"},
      {"Windows-1251 by the XML declaration",
       encoded("<?xml version=\"1.0\" encoding=\"windows-1251\"?><html><body><p>Ёлка</p>"
               "</body></html>",
               "WINDOWS-1251"),
       "Ёлка\r\n"},
      {"an encoding iconv does not know: the guess",
       encoded("<html><head><meta charset=\"x-no-such\"></head><body>" + russian.substr(12),
               "WINDOWS-1251"),
       russianText},
      {"a late meta switches nothing", late, paragraphLines(400)},
      {"a byte that is no character in the declared encoding",
       "<meta charset=\"windows-1251\"><p>" + encoded("Ёлка", "WINDOWS-1251") + "\x98" +
           encoded("и дом", "WINDOWS-1251") + "</p>",
       "Ёлка\uFFFDи дом\r\n"},
  };
}

TEST(HtmlReader, EncodingIsToldByTheFirstBytesElseGuessed) {
  for (const EncodingCase& c : encodingCases()) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(textOf(c.bytes), c.want);
    for (size_t size : {3, 4099}) {
      SmallPieces source(c.bytes, size);
      EXPECT_EQ(utf8Text(readFrom(source)), c.want) << "in pieces of " << size;
    }
  }
}

// What a browser closes before an element starts, libxml2 leaves open at times: the reader
// closes it, and what follows is not swallowed by what was left open.
TEST(HtmlReader, ImpliedEndsAreAsInABrowser) {
  const struct {
    const char* label;
    std::string html;
    std::string want;
    std::string contents = {};
  } cases[] = {
      {"a dd closes the dd before",
       "<dl><dt>Сноски<dd><p>Первая<a epub:type=\"noteref\">1<dd><p>Вторая</dl>",
       "Сноски\r\nПервая[1]\r\nВторая\r\n"},
      {"an li closes the li before", "<ul><li>Один<a epub:type=\"noteref\">1<li>Два</ul>",
       "Один[1]\r\nДва\r\n"},
      {"a cell closes the cell before", "<table><tr><td><div>а<td>б<tr><td>в</table>",
       "а | б\r\nв\r\n"},
      {"a row closes the row before", "<table><tr><td>а<div>б<tr><td>в</table>", "аб\r\nв\r\n"},
      {"cells with no row have one", "<table><td>а<td>б</table><p>После</p>", "а | б\r\nПосле\r\n"},
      {"a p closes what the p before left open", "<p>Текст<a epub:type=\"noteref\">1<p>Дальше",
       "Текст[1]\r\nДальше\r\n"},
      {"a heading right in another closes it", "<h1>Первый<h2>Второй</h2><p>Текст",
       "Первый\r\n\r\nВторой\r\n\r\nТекст\r\n", "0 Первый\r\n10 Второй\r\n"},
      {"what follows the end of the document",
       "<p>До</p></body></html>\n<p>После</p> и ещё</html><p>третье",
       "До\r\nПосле\r\nи ещё\r\nтретье\r\n"},
      {"an end tag before anything", "</p>" + paragraph(1), paragraph(1) + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MemorySource source(c.html);
    const BookText book = readFrom(source);
    EXPECT_EQ(utf8Text(book), c.want);
    EXPECT_EQ(utf8Of(book, book.contents), c.contents);
  }
}

// The EPUB reader maps each id to where its element's text starts: the hook fires once the
// element has begun its line, title or notes, and before its text.
TEST(HtmlReader, IdsAreSeenBeforeTheirText) {
  BookTextBuilder out;
  std::vector<std::string> seen;
  HtmlHooks hooks;
  hooks.idSeen = [&](std::string_view id) {
    BookTextBuilder copy = out;
    seen.push_back(std::string(id) + (out.lineEmpty() ? " at a line's start: " : " in a line: ") +
                   utf8Text(copy.finish()));
  };
  const std::string page =
      "<h1 id=\"t\">Глава</h1><p id=\"p\">Один <span id=\"s\">два</span></p>"
      "<img id=\"i\" alt=\"рис\"/><aside epub:type=\"footnote\" id=\"n\"><p>Сноска</p></aside>";
  MemorySource source(page);
  readHtml(source, {}, out, hooks);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "t at a line's start: ",
                      "p at a line's start: Глава\r\n",
                      "s in a line: Глава\r\n\r\nОдин\r\n",
                      "i at a line's start: Глава\r\n\r\nОдин два\r\n",
                      "n at a line's start: Глава\r\n\r\nОдин два\r\n[рисунок]\r\n",
                  }));
}

TEST(HtmlReader, WhatAHookThrowsStopsTheRead) {
  BookTextBuilder out;
  HtmlHooks hooks;
  hooks.idSeen = [](std::string_view id) {
    if (id == "b") throw DocumentFault("ссылка на «b»");
  };
  MemorySource source("<p id=\"a\">а</p><p id=\"b\">б</p><p id=\"c\">в</p>");
  try {
    readHtml(source, {}, out, hooks);
    ADD_FAILURE() << "nothing thrown";
  } catch (const DocumentFault& fault) {
    EXPECT_STREQ(fault.what(), "ссылка на «b»");
  }
}

TEST(HtmlReader, BytesWithNoElementAreRefused) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "повреждённый HTML в «x.xhtml»"},
      {" \n ", "повреждённый HTML в «x.xhtml»"},
      {"<!-- только комментарий -->", "повреждённый HTML в «x.xhtml»"},
      {"\n</p>", "повреждённый HTML в «x.xhtml», строка 2: Unexpected end tag : p"},
  };
  for (const auto& [bytes, message] : cases) EXPECT_EQ(faultOf(bytes), message) << bytes;
}

// libxml2 refuses itself blocks past cap while this lives, as when memory runs out.
class LibxmlMemoryCap {
 public:
  explicit LibxmlMemoryCap(size_t cap) {
    xmlInitParser();
    xmlMemGet(&free_, &malloc_, &realloc_, &strdup_);
    cap_ = cap;
    xmlMemSetup(free_, capped, cappedRealloc, strdup_);
  }
  ~LibxmlMemoryCap() { xmlMemSetup(free_, malloc_, realloc_, strdup_); }
  LibxmlMemoryCap(const LibxmlMemoryCap&) = delete;
  LibxmlMemoryCap& operator=(const LibxmlMemoryCap&) = delete;

 private:
  static void* capped(size_t size) { return size > cap_ ? nullptr : malloc_(size); }
  static void* cappedRealloc(void* p, size_t size) {
    return size > cap_ ? nullptr : realloc_(p, size);
  }
  static inline size_t cap_ = 0;
  static inline xmlFreeFunc free_ = nullptr;
  static inline xmlMallocFunc malloc_ = nullptr;
  static inline xmlReallocFunc realloc_ = nullptr;
  static inline xmlStrdupFunc strdup_ = nullptr;
};

// A parse libxml2 gives up before the end is no book: the text so far is not taken for it.
TEST(HtmlReader, ParseThatStopsEarlyIsAFault) {
  const std::string page = "<html><body>\n<p>Начало</p>\n<pre>" + std::string(8 << 20, 'a') +
                           "</pre><p>Конец</p></body></html>";
  LibxmlMemoryCap cap(4 << 20);
  EXPECT_EQ(faultOf(page),
            "не хватило памяти, чтобы дочитать HTML в «x.xhtml», строка 3: Memory allocation "
            "failed : growing buffer");
}

// EPUB documents are read on several threads at once, each into a book of its own.
TEST(HtmlReader, ThreadsReadAtOnce) {
  const std::vector<EncodingCase> cases = encodingCases();
  prepareParsers();
  std::vector<std::thread> threads;
  std::vector<std::string> got(cases.size() * 4);
  for (size_t t = 0; t < got.size(); ++t)
    threads.emplace_back([&, t] { got[t] = textOf(cases[t % cases.size()].bytes); });
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < got.size(); ++t)
    EXPECT_EQ(got[t], cases[t % cases.size()].want) << cases[t % cases.size()].label;
}

}  // namespace
