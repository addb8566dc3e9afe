#include "documents/document_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/thread_pool.h"
#include "document_fixtures.h"
#include "fs/run_error.h"
#include "fs/safe_file.h"
#include "test_folder.h"

namespace {

// The fixture book as text: the FB2 poem is a stanza, set off by blank lines; elsewhere it is
// a paragraph broken by line breaks.
std::string expectedText(bool stanza) {
  // The verse is the same in both; the stanza form only adds an empty line before and after it, 4
  // bytes in all, which moves the titles that follow.
  const std::string poem = stanza ? "\r\nБуря мглою небо кроет,\r\nВихри снежные крутя.\r\n\r\n"
                                  : "Буря мглою небо кроет,\r\nВихри снежные крутя.\r\n";
  // Titles are set apart by empty lines, while paragraphs follow one another with a single line
  // end. A note leaves its number in the text and is gathered under a last heading.
  return inWindows1251("Глава первая\r\n\r\nПервый абзац со сноской[1].\r\n" + poem +
                       "[рисунок]\r\n\r\nГлава вторая\r\n\r\nВторой абзац.\r\n\r\n"
                       "Примечания\r\n\r\n[1] Текст сноски.\r\n");
}

// The contents of a text: each title's offset, found in the text itself.
std::string expectedContents(const std::string& text) {
  std::string contents;
  for (const char* title : {"Глава первая", "Глава вторая", "Примечания"}) {
    const std::string bytes = inWindows1251(title);
    // A title counts only as a whole line, hence the line ends around it. The match starts at the
    // newline, so the title is one byte further: without a stanza the newline before «Глава
    // вторая» is byte 103 and the entry says 104; with a stanza it says 108. The first title has
    // no newline before it, so it is not found and gets 0.
    const size_t at = text.find("\n" + bytes + "\r\n");
    contents += std::to_string(at == std::string::npos ? 0 : at + 1) + " " + bytes + "\r\n";
  }
  return contents;
}

// Runs call and gives a RunError back as one string; other exceptions pass through. code is
// written only when a RunError is caught, so callers start it at -1 to tell a real 0 from no
// error.
std::string message(const std::function<void()>& call, int* code = nullptr) {
  try {
    call();
  } catch (const RunError& error) {
    if (code != nullptr) *code = error.code();
    return error.kind() + ": " + error.what();
  }
  return "(nothing thrown)";
}

// Each document read in one piece on the caller's thread, in the smallest pieces on a few
// threads of its own, and so on two threads of pool, a run's pool on two cores, which has one
// more: the book and every message are the same.
struct Way {
  const char* label;
  ParseOptions options;
};
std::vector<Way> ways(ThreadPool& pool) {
  return {{"whole", {0, kPieceBytes}},
          {"in pieces", {3, 1}},
          {"in pieces on the run's pool", {2, 1, &pool}}};
}

struct FixtureCase {
  const char* label;
  const char* name;  // a misleading extension: the content decides
  DocumentFormat format;
  // True for the FB2 cases, bare or zipped, whose poem comes out as a stanza.
  bool stanza;
  std::function<void(const std::filesystem::path&)> write;
};

const FixtureCase kFixtures[] = {
    {"FB2 in UTF-8", "book.txt", DocumentFormat::kFb2, true,
     [](const std::filesystem::path& p) { writeBytes(p, fb2Book("UTF-8")); }},
    {"FB2 in windows-1251", "book.html", DocumentFormat::kFb2, true,
     [](const std::filesystem::path& p) { writeBytes(p, fb2Book("windows-1251")); }},
    {"fb2.zip", "book.epub", DocumentFormat::kFb2Zip, true,
     [](const std::filesystem::path& p) {
       writeZip(p, {ZipEntry{"Книга.fb2", fb2Book("windows-1251")}});
     }},
    {"EPUB 2", "book.zip", DocumentFormat::kEpub, false,
     [](const std::filesystem::path& p) { writeZip(p, epubBook(2)); }},
    {"EPUB 3", "book.docx", DocumentFormat::kEpub, false,
     [](const std::filesystem::path& p) { writeZip(p, epubBook(3)); }},
    {"HTML", "book.fb2", DocumentFormat::kHtml, false,
     [](const std::filesystem::path& p) { writeBytes(p, htmlBook()); }},
    {"DOCX", "book.odt", DocumentFormat::kDocx, false,
     [](const std::filesystem::path& p) { writeZip(p, docxBook()); }},
    {"ODT", "book", DocumentFormat::kOdt, false,
     [](const std::filesystem::path& p) { writeZip(p, odtBook()); }},
};

TEST(DocumentText, EachFormatGivesTheSameBookAndContents) {
  ThreadPool pool(3);
  for (const Way& way : ways(pool)) {
    for (const FixtureCase& fixture : kFixtures) {
      SCOPED_TRACE(std::string(fixture.label) + ", " + way.label);
      TestFolder folder;
      fixture.write(fixture.name);
      const InFile source(fixture.name);
      RecognisedFormat recognised = recogniseFormat(source);
      ASSERT_EQ(recognised.format, fixture.format);
      const BookText book = documentText(source, recognised, {}, way.options);
      EXPECT_TRUE(book.windows1251);
      EXPECT_EQ(book.text, expectedText(fixture.stanza));
      EXPECT_EQ(book.contents, expectedContents(book.text));
    }
  }
}

// The name may be given to another file once the source is open, before it is recognised or
// between that and the reading: the book is the open file's all the same.
TEST(DocumentText, BookComesFromTheOpenFileWhateverTheNameNowHolds) {
  for (const bool afterRecognising : {false, true}) {
    for (const FixtureCase& fixture : kFixtures) {
      SCOPED_TRACE(std::string(fixture.label) + (afterRecognising ? ", after" : ", before") +
                   " recognising");
      TestFolder folder;
      fixture.write(fixture.name);
      writeBytes("other", "<FictionBook><body><p>Другая книга</p></body></FictionBook>");
      const InFile source(fixture.name);
      RecognisedFormat recognised;
      if (afterRecognising) recognised = recogniseFormat(source);
      // On POSIX a rename over a name leaves a file that is already open as it was, so source
      // still holds the fixture while the name leads to the other book.
      std::filesystem::rename("other", fixture.name);
      if (!afterRecognising) recognised = recogniseFormat(source);
      ASSERT_EQ(recognised.format, fixture.format);
      EXPECT_EQ(documentText(source, recognised).text, expectedText(fixture.stanza));
    }
  }
}

// Forty chapters read on threads, each into a part of the book, join into the book read in
// order: titles, notes, blank lines and rules where one chapter ends and the next begins.
TEST(DocumentText, ManyChaptersOnThreadsGiveTheSameBook) {
  TestFolder folder;
  // The fixture lends its container; entries[2] is replaced further down by a package whose spine
  // lists only the forty chapters, so the fixture's own chapters are no part of this book.
  std::vector<ZipEntry> entries = epubBook(3);
  std::string manifest, spine;
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    manifest +=
        "<item id=\"c" + n + "\" href=\"c" + n + ".xhtml\" media-type=\"application/xhtml+xml\"/>";
    spine += "<itemref idref=\"c" + n + "\"/>";
    // The remainders mix the features so that different things meet at the joins. Chapter 9 opens
    // with a rule, has a footnote and ends with a rule; chapter 2 ends in a table and a picture
    // just before the rule that opens chapter 3; chapter 4 has none of these.
    std::string body = i % 3 == 0 ? "<hr/>" : "";
    body += "<h2>Глава " + n + "</h2><p>Абзац<a epub:type=\"noteref\" href=\"#n" + n + "\">" + n +
            "</a> главы.</p><br/><br/>";
    // Each chapter refers to a note, but only every fourth, from chapter 1 on, holds one;
    // elsewhere the link leads nowhere.
    if (i % 4 == 1)
      body += "<aside epub:type=\"footnote\" id=\"n" + n + "\"><p>Сноска " + n + ".</p></aside>";
    if (i % 5 == 2) body += "<table><tr><td>а</td><td>б</td></tr></table><img alt=\"рис\"/>";
    if (i % 6 == 3) body += "<p>Конец главы.</p><hr/>";
    entries.push_back({"OEBPS/c" + n + ".xhtml", xhtml(body)});
  }
  entries[2].bytes = "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><manifest>" +
                     manifest + "</manifest><spine>" + spine + "</spine></package>";
  writeZip("many.epub", entries);
  const BookText whole = documentAt("many.epub", DocumentFormat::kEpub, {}, {0, kPieceBytes});
  const BookText parts = documentAt("many.epub", DocumentFormat::kEpub, {}, {4, 1});
  EXPECT_EQ(parts.text, whole.text);
  EXPECT_EQ(parts.contents, whole.contents);
  // Two books cut short alike would also be equal; the last title shows that the reading got to
  // the end.
  EXPECT_NE(whole.text.find(inWindows1251("Глава 39")), std::string::npos);
}

TEST(DocumentText, TextWithCharactersBeyondWindows1251IsUtf8) {
  TestFolder folder;
  // Letters such as é have no place in windows-1251, so the book as a whole is kept in UTF-8, its
  // Cyrillic word too.
  writeBytes("a.html",
             "<html><body><h1>Café</h1><p>Ünïcödé — «ёлка»</p><h2>Zwei</h2></body></html>");
  const BookText book = documentAt("a.html", DocumentFormat::kHtml);
  EXPECT_FALSE(book.windows1251);
  EXPECT_EQ(book.text, "Café\r\n\r\nÜnïcödé — «ёлка»\r\n\r\nZwei\r\n");
  // Offsets count bytes and not characters: é takes two bytes and the dash three, so «Zwei» is at
  // 41, though only 28 characters come before it.
  EXPECT_EQ(book.contents, "0 Café\r\n" + std::to_string(book.text.find("Zwei")) + " Zwei\r\n");
}

TEST(DocumentText, TablesReadRowByRow) {
  // Cells are trimmed and joined by " | ", and the empty middle cell is dropped with its
  // separator, so three cells give «Пушкин | 1799». Each row is a line, with no empty lines around
  // the table.
  const std::pair<const char*, std::string> cases[] = {
      {"t.html",
       "<html><body><p>До</p><table><tr><th>Имя</th><th>Год</th></tr>"
       "<tr><td> Пушкин </td><td></td><td>1799</td></tr></table><p>После</p></body></html>"},
      {"t.fb2",
       "<FictionBook><body><p>До</p><table><tr><th>Имя</th><th>Год</th></tr>"
       "<tr><td> Пушкин </td><td></td><td>1799</td></tr></table><p>После</p></body>"
       "</FictionBook>"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    TestFolder folder;
    writeBytes(name, bytes);
    EXPECT_EQ(documentAt(name, formatAt(name)).text,
              inWindows1251("До\r\nИмя | Год\r\nПушкин | 1799\r\nПосле\r\n"));
  }
}

TEST(DocumentText, FailuresNameTheFileAndTheReason) {
  std::string nested;
  for (int i = 0; i < 300; ++i) nested += "<section>";
  nested += "<p>x</p>";
  for (int i = 0; i < 300; ++i) nested += "</section>";
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE FictionBook [\n<!ENTITY a \"ha\">\n";
  for (int i = 1; i <= 9; ++i) {
    const std::string before = i == 1 ? "a" : "a" + std::to_string(i - 1);
    laughs += "<!ENTITY a" + std::to_string(i) + " \"" + [&] {
      std::string refs;
      for (int j = 0; j < 10; ++j) refs += "&" + before + ";";
      return refs;
    }() + "\">\n";
  }
  laughs += "]>\n<FictionBook><body><p>&a9;</p></body></FictionBook>\n";
  struct Case {
    const char* label;
    const char* name;
    DocumentFormat format;
    std::function<void(const std::filesystem::path&)> write;
    std::string reason;
  };
  const Case cases[] = {
      {"damaged XML", "bad.fb2", DocumentFormat::kFb2,
       [](auto& p) { writeBytes(p, "<FictionBook><body><p>x</body></FictionBook>"); },
       "(FB2): повреждённый XML, строка 1: Opening and ending tag mismatch: p line 1 and body"},
      {"external entity", "xxe.fb2", DocumentFormat::kFb2,
       [](auto& p) {
         writeBytes(p,
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE FictionBook [<!ENTITY xxe SYSTEM "
                    "\"file:///etc/passwd\">]>\n<FictionBook><body><p>&xxe;</p></body>"
                    "</FictionBook>");
       },
       "(FB2): документ ссылается на внешнюю сущность «xxe»: такие не загружаются"},
      {"billion laughs", "laughs.fb2", DocumentFormat::kFb2,
       [&](auto& p) { writeBytes(p, laughs); },
       "(FB2): сущности раскрываются в слишком большой текст"},
      {"deep XML", "deep.fb2", DocumentFormat::kFb2,
       [&](auto& p) { writeBytes(p, "<FictionBook><body>" + nested + "</body></FictionBook>"); },
       "(FB2): элементы вложены глубже чем на 256 уровней"},
      {"no text", "empty.fb2", DocumentFormat::kFb2,
       [](auto& p) {
         writeBytes(p, "<FictionBook><body><p> \n </p><image/></body></FictionBook>");
       },
       "(FB2): в документе нет текста"},
      {"no FictionBook", "other.fb2", DocumentFormat::kFb2,
       [](auto& p) { writeBytes(p, "<html><body><p>x</p></body></html>"); },
       "(FB2): в документе нет книги FictionBook"},
      {"EPUB without container", "nocontainer.epub", DocumentFormat::kEpub,
       [](auto& p) {
         writeZip(p, {ZipEntry{"mimetype", "application/epub+zip", true}});
       },
       "(EPUB): в EPUB нет «META-INF/container.xml»"},
      {"damaged XML in an EPUB", "badopf.epub", DocumentFormat::kEpub,
       [](auto& p) {
         std::vector<ZipEntry> entries = epubBook(3);
         entries[2].bytes = "<package><manifest></package>";
         writeZip(p, entries);
       },
       "(EPUB): повреждённый XML в «OEBPS/content.opf», строка 1: Opening and ending tag "
       "mismatch: manifest line 1 and package"},
      {"encrypted EPUB", "locked.epub", DocumentFormat::kEpub,
       [](auto& p) { writeZip(p, encryptedEpubBook()); },
       "(EPUB): EPUB зашифрован: «OEBPS/Text/a.xhtml» не прочесть без ключа"},
      {"encrypted zip member", "locked.docx", DocumentFormat::kDocx,
       [](auto& p) {
         std::vector<ZipEntry> entries = docxBook();
         entries[1].encrypted = true;
         writeZip(p, entries);
       },
       "(DOCX): «word/document.xml» в архиве зашифрован"},
      {"missing document.xml", "nodoc.docx", DocumentFormat::kDocx,
       [](auto& p) {
         writeZip(p, {ZipEntry{"word/styles.xml", "<styles/>"}});
       },
       "(DOCX): в архиве нет «word/document.xml»"},
  };
  ThreadPool pool(3);
  for (const Way& way : ways(pool)) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(test.label) + ", " + way.label);
      TestFolder folder;
      test.write(test.name);
      int code = -1;
      EXPECT_EQ(message([&] { documentAt(test.name, test.format, {}, way.options); }, &code),
                "DocumentError: Не удалось прочитать документ «" +
                    (folder.path() / test.name).string() + "» " + test.reason);
      EXPECT_EQ(code, 0);
    }
  }
}

// A browser shows a page however deep its elements are nested, and so does the reader.
TEST(DocumentText, DeepHtmlIsRead) {
  TestFolder folder;
  std::string divs;
  for (int i = 0; i < 3000; ++i) divs += "<div>";
  writeBytes("deep.html", "<html><body>" + divs + "x</body></html>");
  EXPECT_EQ(documentAt("deep.html", DocumentFormat::kHtml).text, "x\r\n");
}

TEST(DocumentText, FontObfuscationLeavesTheEpubReadable) {
  TestFolder folder;
  std::vector<ZipEntry> entries = epubBook(3);
  // Only a font is listed, under the IDPF font algorithm, so no chapter is locked and the text
  // must be that of the plain EPUB.
  entries.push_back({"META-INF/encryption.xml",
                     "<encryption xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\">"
                     "<enc:EncryptedData><enc:EncryptionMethod "
                     "Algorithm=\"http://www.idpf.org/2008/embedding\"/><enc:CipherData>"
                     "<enc:CipherReference URI=\"OEBPS/font.otf\"/></enc:CipherData>"
                     "</enc:EncryptedData></encryption>"});
  writeZip("fonts.epub", entries);
  EXPECT_EQ(documentAt("fonts.epub", DocumentFormat::kEpub).text, expectedText(false));
}

// A member past the cap is refused whether the directory admits its size or hides it.
TEST(DocumentText, ZipBombIsRefused) {
  // The first limit is for one member, the second for all together. The 3 MB of zeros lie between
  // 1 and 4 MB, so only the member limit can be the one that refuses.
  const DocumentLimits limits{1 << 20, 4 << 20};
  const std::string zeros(3 << 20, '0');
  const std::string reason =
      "(DOCX): «word/document.xml» в архиве распаковывается больше чем в 1 МБ: такой архив не "
      "читается";
  for (bool forged : {false, true}) {
    SCOPED_TRACE(forged ? "forged size" : "true size");
    TestFolder folder;
    writeZip("bomb.docx",
             {ZipEntry{"word/document.xml", "<w:document>" + zeros + "</w:document>"}});
    // The forged 100 is under the cap, so the limit has to be applied to the bytes as they unpack.
    if (forged) forgeFirstSize("bomb.docx", 100);
    int code = -1;
    EXPECT_EQ(message([&] { documentAt("bomb.docx", DocumentFormat::kDocx, limits); }, &code),
              "DocumentError: Не удалось прочитать документ «" +
                  (folder.path() / "bomb.docx").string() + "» " + reason);
    EXPECT_EQ(code, 0);
  }
}

TEST(DocumentText, MembersTogetherPastTheTotalAreRefused) {
  TestFolder folder;
  // One chapter is about 614 KB, under the 1 MB for a member; two make over 1,228,800 bytes, past
  // the 1,048,576 allowed in total. The reason therefore speaks of the archive and names no
  // member.
  const std::string chapter =
      "<html><body><p>" + std::string(600 << 10, 'a') + "</p></body></html>";
  std::vector<ZipEntry> entries = epubBook(3);
  entries[4].bytes = chapter;
  entries[5].bytes = chapter;
  writeZip("big.epub", entries);
  EXPECT_EQ(message([&] {
              documentAt("big.epub", DocumentFormat::kEpub, {1 << 20, 1 << 20});
            }),
            "DocumentError: Не удалось прочитать документ «" +
                (folder.path() / "big.epub").string() +
                "» (EPUB): архив распаковывается больше чем в 1 МБ: такой архив не читается");
}

TEST(DocumentText, DocumentFilePastTheCapIsNotRead) {
  TestFolder folder;
  // A bare file has its size checked as well: 2 MB against limits of 1 MB, and the reason speaks
  // of a document, not an archive.
  writeBytes("big.html", "<html><body>" + std::string(2 << 20, 'a') + "</body></html>");
  EXPECT_EQ(message([&] {
              documentAt("big.html", DocumentFormat::kHtml, {1 << 20, 1 << 20});
            }),
            "DocumentError: Не удалось прочитать документ «" +
                (folder.path() / "big.html").string() +
                "» (HTML): документ больше 1 МБ: такой не читается");
}

}  // namespace
