#include "documents/document_format.h"

#include <gtest/gtest.h>

#include <functional>

#include "document_fixtures.h"
#include "fs/run_error.h"
#include "fs/safe_file.h"
#include "test_folder.h"

namespace {

std::string pngOf(size_t n) { return std::string("\x89PNG\r\n\x1A\n", 8) + std::string(n, 'x'); }

TEST(DocumentFormat, NonTextFilesAreRefusedByName) {
  // The mark sits at offset 60, not at the start, so the buffer is 80 bytes long and has room for
  // bytes 60 to 67.
  std::string mobi(80, '\0');
  mobi.replace(60, 8, "BOOKMOBI");
  // Two letters and twelve zeros make 14 bytes, and byte 2, the low byte of the BMP size field, is
  // set to 14 so that the header agrees with the file. "BM" alone is not enough, as the BMW text
  // further down shows.
  std::string bmp = "BM" + std::string(12, '\0');
  bmp[2] = 14;
  std::string tar(600, '\0');
  tar.replace(257, 5, "ustar");
  struct Case {
    const char* bytes_label;
    std::string bytes;
    const char* named;
  };
  // The RAR and 7z marks hold a NUL, so their lengths are passed: built from the bare literal,
  // both would stop after 6 bytes.
  const Case cases[] = {
      {"pdf", "%PDF-1.4\n%...", "PDF"},
      {"doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rest",
       "документ Microsoft Office (DOC)"},
      {"rtf", "{\\rtf1\\ansi text}", "RTF"},
      {"mobi", mobi, "книга MOBI/AZW"},
      {"djvu", "AT&TFORM\0\0\0\0DJVU", "DjVu"},
      {"png", pngOf(20), "изображение PNG"},
      {"jpeg", "\xFF\xD8\xFF\xE0 JFIF", "изображение JPEG"},
      {"gif", "GIF89a....", "изображение GIF"},
      {"bmp", bmp, "изображение BMP"},
      {"rar", std::string("Rar!\x1A\x07\x00", 7), "архив RAR"},
      {"7z", std::string("7z\xBC\xAF\x27\x1C\0\4", 8), "архив 7z"},
      {"gzip", "\x1F\x8B\x08\x00", "архив gzip"},
      {"bzip2", "BZh91AY&SY....", "архив bzip2"},
      {"tar", tar, "архив tar"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.bytes_label);
    TestFolder folder;
    writeBytes("book.txt", test.bytes);
    // Neither start value can pass the checks below, so a file that is accepted by mistake fails
    // the test.
    int code = -1;
    std::string message;
    try {
      formatAt("book.txt");
    } catch (const RunError& error) {
      message = error.kind() + ": " + error.what();
      code = error.code();
    }
    EXPECT_EQ(message, "FormatError: Файл «" + (folder.path() / "book.txt").string() + "» — " +
                           test.named +
                           ", а не книга: Fobrent делает книги из текста, FB2, EPUB, HTML, DOCX "
                           "и ODT");
    // A refusal by content carries no system error, unlike the missing file below with its ENOENT.
    EXPECT_EQ(code, 0);
  }
}

TEST(DocumentFormat, ZipsOtherThanBooksAreRefusedByKind) {
  struct Case {
    std::vector<ZipEntry> entries;
    const char* named;
  };
  // Two FB2 files in one archive leave no single book to pick, so it counts as a plain ZIP.
  const Case cases[] = {
      {{ZipEntry{"a.txt", "text"}}, "архив ZIP"},
      {{ZipEntry{"a.fb2", "<FictionBook/>"}, ZipEntry{"b.fb2", "<FictionBook/>"}}, "архив ZIP"},
      {{ZipEntry{"xl/workbook.xml", "<workbook/>"}}, "таблица Excel (XLSX)"},
      {{ZipEntry{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true}},
       "документ OpenDocument, но не текст"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.named);
    TestFolder folder;
    writeZip("book.fb2.zip", test.entries);
    std::string message;
    try {
      formatAt("book.fb2.zip");
    } catch (const RunError& error) {
      message = error.kind() + ": " + error.what();
    }
    EXPECT_EQ(message, "FormatError: Файл «" + (folder.path() / "book.fb2.zip").string() + "» — " +
                           test.named +
                           ", а не книга: Fobrent делает книги из текста, FB2, EPUB, HTML, DOCX "
                           "и ODT");
  }
}

// Text that only starts like a format, or looks like markup of no book, stays a text book.
TEST(DocumentFormat, TextThatLooksAlikeStaysText) {
  const std::string cases[] = {
      "BMW и другие машины",   "BZh — не архив",
      "<p>абзац</p>",          "<?xml version=\"1.0\"?><note>x</note>",
      "PK — инициалы",         "",
      "GIF — формат картинок",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    TestFolder folder;
    writeBytes("book.fb2", bytes);
    EXPECT_EQ(formatAt("book.fb2"), DocumentFormat::kPlainText);
  }
}

// UTF-16, as Notepad saves "Unicode": known by its byte order mark, or markup by its "<".
TEST(DocumentFormat, Utf16IsKnownThroughItsCharacters) {
  const auto utf16 = [](std::u16string_view text, bool little) {
    std::string bytes;
    for (char16_t c : text) {
      const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
      bytes += little ? low : high;
      bytes += little ? high : low;
    }
    return bytes;
  };
  const struct {
    std::u16string text;
    DocumentFormat want;
  } cases[] = {
      {u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><FictionBook>", DocumentFormat::kFb2},
      {u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><FictionBook>", DocumentFormat::kFb2},
      {u"\uFEFF<!DOCTYPE html><html><body>", DocumentFormat::kHtml},
      {u"<html><body>", DocumentFormat::kHtml},
      {u"\uFEFFГлава первая\r\n", DocumentFormat::kUtf16Text},
      {u"\uFEFF<h", DocumentFormat::kUtf16Text},
  };
  for (const auto& c : cases) {
    for (bool little : {true, false}) {
      SCOPED_TRACE(testing::Message() << (little ? "LE " : "BE ") << utf16(c.text, true).size());
      TestFolder folder;
      writeBytes("book.txt", utf16(c.text, little));
      EXPECT_EQ(formatAt("book.txt"), c.want);
    }
  }
}

TEST(DocumentFormat, MarkupIsKnownByItsRoot) {
  EXPECT_EQ(markupFormat("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                         "<!-- made by hand -->\n<FictionBook xmlns=\"x\">"),
            DocumentFormat::kFb2);
  // The namespace prefix is no part of the root's name.
  EXPECT_EQ(markupFormat("<fb:FictionBook xmlns:fb=\"x\">"), DocumentFormat::kFb2);
  EXPECT_EQ(markupFormat("  <!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">"),
            DocumentFormat::kHtml);
  EXPECT_EQ(markupFormat("<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<html xmlns=\"x\">"),
            DocumentFormat::kHtml);
  EXPECT_EQ(markupFormat("<HTML><BODY>"), DocumentFormat::kHtml);
  // An internal subset holds '>' of its own: an FB2 with entities is an FB2 still, so that its
  // reader refuses what it must rather than the XML becoming a text book.
  EXPECT_EQ(markupFormat("<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!ENTITY e SYSTEM "
                         "\"file:///etc/passwd\">]><FictionBook><body>"),
            DocumentFormat::kFb2);
  // The subset never closes and no root follows, so the answer can come only from the name after
  // DOCTYPE.
  EXPECT_EQ(markupFormat("<!DOCTYPE FictionBook [<!ENTITY a \"" + std::string(5000, 'a')),
            DocumentFormat::kFb2);
  EXPECT_EQ(markupFormat("<!-- a comment that never ends"), DocumentFormat::kPlainText);
}

TEST(DocumentFormat, DamagedZipIsRefusedAsADocument) {
  TestFolder folder;
  // The first four bytes are those of a zip, so the file is taken for a damaged document and not
  // for text.
  writeBytes("book.epub", std::string("PK\3\4", 4) + "not really a zip archive at all");
  std::string message;
  try {
    formatAt("book.epub");
  } catch (const RunError& error) {
    message = error.kind() + ": " + error.what();
  }
  EXPECT_EQ(message, "DocumentError: Не удалось прочитать документ «" +
                         (folder.path() / "book.epub").string() + "»: zip-архив повреждён");
}

TEST(DocumentFormat, MissingFileIsAnOpenError) {
  TestFolder folder;
  try {
    formatAt("none.fb2");
    FAIL() << "nothing thrown";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), "FileOpenError");
    EXPECT_EQ(error.code(), ENOENT);
  }
}

}  // namespace

// The program tells a document by its first bytes, without the readers' module: a plain text
// needs no reader, and the readers agree on every other source; a file that is no book is
// refused in the same words as theirs.
TEST(DocumentFormat, FirstBytesTellWhatNeedsTheReaders) {
  const struct {
    const char* what;
    std::function<void()> write;
    bool document;
  } cases[] = {
      {"plain text", [] { writeBytes("book", "Глава первая.\r\nТекст.\r\n"); }, false},
      {"a byte order mark", [] { writeBytes("book", "\xEF\xBB\xBFТекст"); }, false},
      {"text that starts as markup", [] { writeBytes("book", "<b>не книга</b>"); }, false},
      {"empty", [] { writeBytes("book", ""); }, false},
      {"UTF-16 text", [] { writeBytes("book", std::string("\xFF\xFE\x10\x04", 4)); }, true},
      {"FB2", [] { writeBytes("book", fb2Book("utf-8")); }, true},
      {"HTML", [] { writeBytes("book", htmlBook()); }, true},
      {"EPUB", [] { writeZip("book", epubBook(3)); }, true},
      {"DOCX", [] { writeZip("book", docxBook()); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    c.write();
    const InFile source("book");
    EXPECT_EQ(isDocument(source), c.document);
    EXPECT_EQ(recogniseFormat(source).format != DocumentFormat::kPlainText, c.document);
  }
  TestFolder folder;
  writeBytes("book", "%PDF-1.4\n");
  const InFile pdf("book");
  EXPECT_EQ(runErrorText([&] { isDocument(pdf); }), runErrorText([&] { recogniseFormat(pdf); }));
  EXPECT_TRUE(runErrorText([&] { isDocument(pdf); }).starts_with("FormatError: Файл «"));
}
