#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <set>

#include "document_fixtures.h"
#include "documents/document_text.h"
#include "run/run.h"
#include "run_fixture.h"

namespace fs = std::filesystem;

namespace {

// The entries of the archive at jar, in order, each with its bytes.
std::vector<std::pair<std::string, std::string>> jarEntries(const fs::path& jar) {
  std::vector<std::pair<std::string, std::string>> entries;
  int error = 0;
  zip_t* za = zip_open(jar.c_str(), ZIP_RDONLY, &error);
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value; hence
  // the null check on the next line.
  EXPECT_NE(za, nullptr) << jar;
  if (za == nullptr) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, i, 0, &st);
    std::string data(st.size, '\0');
    zip_file_t* file = zip_fopen_index(za, i, 0);
    zip_fread(file, data.data(), st.size);
    zip_fclose(file);
    // The name is copied into a string here, as libzip's pointer is good only while the archive is
    // open.
    entries.emplace_back(st.name, data);
  }
  zip_discard(za);
  return entries;
}

// The names of entries.
std::vector<std::string> namesOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.first);
  return names;
}

// The chunks of a book's entries, put together again.
std::string chunksTogether(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text;
  // A chunk is an entry named in digits only, so "size" and "contents" are passed over. The empty
  // name is ruled out first, since find_first_not_of finds nothing in it and would let it through.
  // Chunks join in the order of the archive, not sorted by number.
  for (const auto& [name, bytes] : entries)
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) text += bytes;
  return text;
}

// Whole runs of books.
using DocumentRun = RunFixture;

struct DocumentCase {
  const char* name;  // the extension need not say what the file is
  std::function<void(const fs::path&)> write;
};

// EPUB 2 and 3 have names of their own because all the books land in one out folder. The last two
// are documents named .txt, which must be converted like the others.
const DocumentCase kDocuments[] = {
    {"war.fb2", [](const fs::path& p) { writeBytes(p, fb2Book("windows-1251")); }},
    {"war.fb2.zip",
     [](const fs::path& p) {
       writeZip(p, {ZipEntry{"war.fb2", fb2Book("UTF-8")}});
     }},
    {"war.epub", [](const fs::path& p) { writeZip(p, epubBook(3)); }},
    {"war2.epub", [](const fs::path& p) { writeZip(p, epubBook(2)); }},
    {"war.html", [](const fs::path& p) { writeBytes(p, htmlBook()); }},
    {"war.docx", [](const fs::path& p) { writeZip(p, docxBook()); }},
    {"war.odt", [](const fs::path& p) { writeZip(p, odtBook()); }},
    {"fb2 named.txt", [](const fs::path& p) { writeBytes(p, fb2Book("UTF-8")); }},
    {"epub named.txt", [](const fs::path& p) { writeZip(p, epubBook(3)); }},
};

TEST_F(DocumentRun, EachFormatBecomesABookWithItsContents) {
  for (const DocumentCase& c : kDocuments) {
    const fs::path path = folder.path() / "books" / c.name;
    c.write(path);
    // Read before the run, to prove at the end that convert left the source as it was.
    const std::string before = readBytes(path);
    const BookText want = documentAt(path, formatAt(path));
    FakeRunUi ui(path.string());
    ASSERT_EQ(convert(ui), "") << c.name;

    using S = FakeRunUi::Stage;
    // The size must hold before the stages are indexed: ASSERT stops the test where EXPECT would
    // go on to read past the end.
    ASSERT_GE(ui.stages.size(), 3u) << c.name;
    EXPECT_EQ(ui.stages[1], (S{"Преобразование документа", 10})) << c.name;
    EXPECT_EQ(ui.stages[2], (S{"Разбивка на куски по 15kb", 10})) << c.name;
    EXPECT_EQ(ui.stages.back(), (S{"Завершение работы", 200})) << c.name;
    ASSERT_EQ(ui.messages.size(), 1u) << c.name;
    EXPECT_EQ(ui.messages[0].caption, "Fobrent") << c.name;

    // The book keeps the file's name; its chunks are the converted text, its titles follow size.
    const fs::path book = program / "out" / c.name;
    EXPECT_EQ(namesIn(book),
              (std::set<std::string>{std::string(c.name) + ".jar", std::string(c.name) + ".jad"}));
    const auto entries = jarEntries(book / (std::string(c.name) + ".jar"));
    const std::vector<std::string> names = namesOf(entries);
    ASSERT_GE(names.size(), 3u) << c.name;
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"0", "size", "contents"}))
        << c.name;
    EXPECT_EQ(chunksTogether(entries), want.text) << c.name;
    EXPECT_EQ(entries.back().second, want.contents) << c.name;
    // The size entry is the length of the text in bytes, as decimal digits and a line end: a text
    // of 1200 bytes gives "1200" and CRLF.
    EXPECT_EQ(entries[entries.size() - 2].second, std::to_string(want.text.size()) + "\r\n")
        << c.name;
    // Each offset in contents is where its title's line starts in the text.
    EXPECT_EQ(want.contents.substr(0, 2), "0 ") << c.name << ": the first title opens the book";
    // With a single title the first CRLF would be the closing one, at size() - 2; finding it
    // elsewhere proves a second line.
    EXPECT_NE(want.contents.find("\r\n"), want.contents.size() - 2) << c.name << ": titles";
    const std::string jad = readBytes(book / (std::string(c.name) + ".jad"));
    EXPECT_NE(jad.find("\nMIDlet-Name: " + std::string(c.name) + "\n"), std::string::npos);
    EXPECT_EQ(readBytes(path), before) << c.name << ": the document is never changed";
  }
  // Checked once after the loop: all the runs together add only out beside the jar, so no work
  // folder stays behind.
  EXPECT_EQ(namesIn(program), (std::set<std::string>{"Fobrent.jar", "out"}));
}

TEST_F(DocumentRun, PlainTextShowsNoConversionAndHasNoContents) {
  const fs::path path = folder.path() / "books" / "war.fb2";
  // The name says FB2 but there is no markup, so the bytes must pass into the chunks as they are,
  // with no change of encoding.
  writeBytes(path, "Глава первая\r\n\r\nПросто текст, хотя имя говорит иное.\r\n");
  FakeRunUi ui(path.string());
  ASSERT_EQ(convert(ui), "");
  for (const FakeRunUi::Stage& stage : ui.stages) EXPECT_NE(stage.text, "Преобразование документа");
  const auto entries = jarEntries(program / "out" / "war.fb2" / "war.fb2.jar");
  EXPECT_EQ(namesOf(entries).back(), "size");
  EXPECT_EQ(chunksTogether(entries), readBytes(path));
}

// A text in UTF-16 is converted, shown as a document is, and has no contents of its own.
TEST_F(DocumentRun, Utf16TextIsConvertedToTheBooksEncoding) {
  const fs::path path = folder.path() / "books" / "war.txt";
  const std::string text = "Глава первая\r\n\r\nВсё смешалось.\r\n";
  std::string bytes = "\xFF\xFE";
  for (char c : inWindows1251(text)) {
    const auto byte = static_cast<unsigned char>(c);
    // Windows-1251 letters А..я are U+0410..U+044F, Ё and ё apart.
    const char16_t u = byte == 0xA8   ? 0x401
                       : byte == 0xB8 ? 0x451
                       : byte >= 0xC0 ? byte + 0x350
                                      : byte;
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  writeBytes(path, bytes);
  FakeRunUi ui(path.string());
  ASSERT_EQ(convert(ui), "");
  EXPECT_EQ(ui.stages[1], (FakeRunUi::Stage{"Преобразование документа", 10}));
  const auto entries = jarEntries(program / "out" / "war.txt" / "war.txt.jar");
  EXPECT_EQ(namesOf(entries).back(), "size");
  EXPECT_EQ(chunksTogether(entries), inWindows1251(text));
}

TEST_F(DocumentRun, BookWithoutTitlesHasNoContents) {
  const fs::path path = folder.path() / "books" / "plain.html";
  // Paragraphs but no headings: the file is converted, yet with no title to list, the contents
  // entry is left out and size comes last.
  writeBytes(path, "<html><body><p>Один абзац.</p><p>Второй.</p></body></html>");
  FakeRunUi ui(path.string());
  ASSERT_EQ(convert(ui), "");
  const auto entries = jarEntries(program / "out" / "plain.html" / "plain.html.jar");
  EXPECT_EQ(namesOf(entries).back(), "size");
  EXPECT_EQ(chunksTogether(entries), inWindows1251("Один абзац.\r\nВторой.\r\n"));
}

// A source that convert must refuse. In error the $ stands for the absolute path, known only at
// run time. step is what state.step holds after the failure: 7 where the file is not recognised as
// a readable book, 9 where the format is known, and so named in brackets, but reading it fails.
struct RefusedCase {
  const char* label;
  const char* name;
  std::function<void(const fs::path&)> write;
  const char* error;  // kind and the text after the file's name
  int step;
};

// A billion laughs in small: each entity ten of the one before.
std::string laughs() {
  std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE FictionBook [\n<!ENTITY a \"ha\">\n";
  // With a as 2 characters, a1 unfolds to 20, a2 to 200 and a9 to two billion, from a file of
  // under a kilobyte. The first level refers to plain a, which has no number, hence the special
  // case.
  for (int i = 1; i <= 9; ++i) {
    text += "<!ENTITY a" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j)
      text += "&a" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    text += "\">\n";
  }
  return text + "]>\n<FictionBook><body><p>&a9;</p></body></FictionBook>\n";
}

const RefusedCase kRefused[] = {
    {"damaged XML", "bad.fb2",
     [](const fs::path& p) { writeBytes(p, "<FictionBook><body><p>x</body></FictionBook>"); },
     "DocumentError: Не удалось прочитать документ «$» (FB2): повреждённый XML, строка 1: "
     "Opening and ending tag mismatch: p line 1 and body",
     9},
    {"external entity", "xxe.fb2",
     [](const fs::path& p) {
       writeBytes(p,
                  "<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!ENTITY xxe SYSTEM "
                  "\"file:///etc/passwd\">]><FictionBook><body><p>&xxe;</p></body></FictionBook>");
     },
     "DocumentError: Не удалось прочитать документ «$» (FB2): документ ссылается на внешнюю "
     "сущность «xxe»: такие не загружаются",
     9},
    {"billion laughs", "laughs.fb2", [](const fs::path& p) { writeBytes(p, laughs()); },
     "DocumentError: Не удалось прочитать документ «$» (FB2): сущности раскрываются в слишком "
     "большой текст",
     9},
    {"deep nesting", "deep.fb2",
     [](const fs::path& p) {
       std::string sections;
       for (int i = 0; i < 300; ++i) sections += "<section>";
       writeBytes(p, "<FictionBook><body>" + sections + "<p>x</p></body></FictionBook>");
     },
     "DocumentError: Не удалось прочитать документ «$» (FB2): элементы вложены глубже чем на 256 "
     "уровней",
     9},
    {"encrypted EPUB", "locked.epub", [](const fs::path& p) { writeZip(p, encryptedEpubBook()); },
     "DocumentError: Не удалось прочитать документ «$» (EPUB): EPUB зашифрован: "
     "«OEBPS/Text/a.xhtml» не прочесть без ключа",
     9},
    {"zip bomb", "bomb.docx",
     [](const fs::path& p) {
       writeZip(p, {ZipEntry{"word/document.xml",
                             "<w:document>" + std::string(300u << 20, '0') + "</w:document>"}});
       forgeFirstSize(p, 100);
     },
     "DocumentError: Не удалось прочитать документ «$» (DOCX): «word/document.xml» в архиве "
     "распаковывается больше чем в 256 МБ: такой архив не читается",
     9},
    {"damaged zip", "broken.epub",
     [](const fs::path& p) { writeBytes(p, std::string("PK\x03\x04", 4) + std::string(64, 'x')); },
     "DocumentError: Не удалось прочитать документ «$»: zip-архив повреждён", 7},
    {"PDF", "book.pdf", [](const fs::path& p) { writeBytes(p, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"); },
     "FormatError: Файл «$» — PDF, а не книга: Fobrent делает книги из текста, FB2, EPUB, HTML, "
     "DOCX и ODT",
     7},
    {"PNG named .txt", "picture.txt",
     [](const fs::path& p) { writeBytes(p, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); },
     "FormatError: Файл «$» — изображение PNG, а не книга: Fobrent делает книги из текста, FB2, "
     "EPUB, HTML, "
     "DOCX и ODT",
     7},
    {"plain zip named .fb2", "book.fb2",
     [](const fs::path& p) {
       writeZip(p, {ZipEntry{"a.txt", "x"}, ZipEntry{"b.txt", "y"}});
     },
     "FormatError: Файл «$» — архив ZIP, а не книга: Fobrent делает книги из текста, FB2, EPUB, "
     "HTML, DOCX и ODT",
     7},
};

TEST_F(DocumentRun, UnreadableDocumentsAndNonTextFilesWriteNothing) {
  for (const RefusedCase& c : kRefused) {
    const fs::path path = folder.path() / "books" / c.name;
    c.write(path);
    FakeRunUi ui(path.string());
    EXPECT_EQ(convert(ui), "") << c.label << ": a refusal, not a failure";
    std::string want = c.error;
    want.replace(want.find('$'), 1, fs::absolute(path).string());
    // The kind the refusal stood for, as failures named it, tells its message.
    const std::string kind = want.substr(0, want.find(": "));
    ASSERT_EQ(ui.ends.size(), 1u) << c.label;
    EXPECT_EQ(ui.ends[0].message,
              kind == "FormatError" ? Message::NotABook : Message::UnreadableDocument)
        << c.label;
    EXPECT_EQ(ui.ends[0].sentence, want.substr(kind.size() + 2)) << c.label;
    EXPECT_EQ(ui.messages[0].caption, "Ошибка!!!") << c.label;
    EXPECT_EQ(state.step, c.step) << c.label;
    for (const FakeRunUi::Stage& stage : ui.stages)
      EXPECT_NE(stage.text, "Разбивка на куски по 15kb");
    EXPECT_EQ(namesIn(program), std::set<std::string>{"Fobrent.jar"})
        << c.label << ": no out/, no work folder";
  }
}

}  // namespace
