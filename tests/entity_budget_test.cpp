#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document_fixtures.h"
#include "fs/run_error.h"
#include "fs/safe_file.h"
#include "test_folder.h"

namespace {

// Returns text repeated count times.
std::string times(const std::string& text, size_t count) {
  std::string out;
  out.reserve(text.size() * count);
  for (size_t i = 0; i < count; ++i) out += text;
  return out;
}

std::string doctype(const char* root, const std::string& entities) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE " + std::string(root) + " [\n" +
         entities + "]>\n";
}

// A FictionBook whose entities are declared as given, with body as its body's content and
// padding bytes of a comment before it.
std::string fb2(const std::string& entities, const std::string& body, size_t padding = 0) {
  return doctype("FictionBook", entities) + "<FictionBook><!--" + std::string(padding, 'x') +
         "x--><body>" + body + "</body></FictionBook>";
}

// One entity of a kilobyte of text, referred to very many times.
const std::string kKilobyte = "<!ENTITY k \"" + std::string(1000, 'k') + "\">\n";

// A few bytes of references that would be gigabytes of text are refused, before that text is
// made: the test would take seconds and gigabytes otherwise.
TEST(EntityBudget, FewBytesThatExpandToMuchTextAreRefused) {
  std::string docx = docxWith("")[1].bytes;
  docx.insert(docx.find("<w:document"), "<!DOCTYPE w:document [\n" + kKilobyte + "]>\n");
  docx.insert(docx.find("<w:sectPr"),
              times("<w:p><w:r><w:t>" + times("&k;", 100) + "</w:t></w:r></w:p>", 10'000));
  std::string odt = odtWith(times("<text:p>" + times("&k;", 100) + "</text:p>", 10'000))[1].bytes;
  odt.insert(odt.find("<office:document-content"),
             "<!DOCTYPE office:document-content [\n" + kKilobyte + "]>\n");
  // Nested entities reach a megabyte with a hundred nodes: the nodes alone never tell.
  const std::string nested = "<!ENTITY t \"" + std::string(10'000, 't') + "\">\n" +
                             "<!ENTITY h \"" + times("&t;", 10) + "\">\n" + "<!ENTITY m \"" +
                             times("&h;", 10) + "\">\n";
  struct Case {
    const char* label;
    DocumentFormat format;
    std::function<void()> write;
    std::string reason;
  };
  const Case cases[] = {
      {"DOCX", DocumentFormat::kDocx,
       [&] {
         writeZip("book", {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", docx}});
         ASSERT_LT(readBytes("book").size(), 20'000u);
       },
       "(DOCX): сущности в «word/document.xml» раскрываются в слишком большой текст"},
      {"ODT", DocumentFormat::kOdt,
       [&] {
         writeZip("book", {{"content.xml", odt}});
       },
       "(ODT): сущности в «content.xml» раскрываются в слишком большой текст"},
      {"FB2", DocumentFormat::kFb2,
       [&] { writeBytes("book", fb2(kKilobyte, times("<p>" + times("&k;", 100) + "</p>", 3000))); },
       "(FB2): сущности раскрываются в слишком большой текст"},
      {"FB2 of nested entities", DocumentFormat::kFb2,
       [&] { writeBytes("book", fb2(nested, times("<p>&m;</p>", 5))); },
       "(FB2): сущности раскрываются в слишком большой текст"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    TestFolder folder;
    test.write();
    EXPECT_EQ(runErrorText([&] { documentAt("book", test.format); }),
              "DocumentError: Не удалось прочитать документ «" + (folder.path() / "book").string() +
                  "» " + test.reason);
  }
}

TEST(EntityBudget, ASmallEntityUsedOftenIsRead) {
  TestFolder folder;
  writeBytes("book.fb2", fb2("<!ENTITY pub \"Издательство «Книга», Москва\">\n",
                             times("<p>&pub;, год издания.</p>", 300)));
  EXPECT_EQ(documentAt("book.fb2", DocumentFormat::kFb2).text,
            times(inWindows1251("Издательство «Книга», Москва, год издания.\r\n"), 300));
}

// Entities may add up to 4 times the document's own size in text, and 1 MiB however small it
// is: a byte more is refused.
TEST(EntityBudget, TextAddedIsBoundByTheDocumentsSize) {
  const std::string paragraph = "<p>&k;</p>";
  // Returns the document whose count references add just within the budget, or a reference past.
  auto book = [&](size_t padding, bool past) {
    const size_t fixed = fb2(kKilobyte, "", padding).size();
    const uint64_t minimum = uint64_t{1} << 20;
    // Within: 1000 n <= max(4 (fixed + n |paragraph|), minimum).
    size_t count = 4 * fixed >= minimum ? 4 * fixed / (1000 - 4 * paragraph.size())
                                        : static_cast<size_t>(minimum / 1000);
    if (past) ++count;
    const std::string bytes = fb2(kKilobyte, times(paragraph, count), padding);
    const uint64_t budget = std::max<uint64_t>(4 * bytes.size(), minimum);
    EXPECT_EQ(1000 * count > budget, past);
    EXPECT_GT(1000 * (count + 1), budget);
    return bytes;
  };
  struct Case {
    const char* label;
    size_t padding;
    bool past;
  };
  const Case cases[] = {
      {"a small document, within 1 MiB", 0, false},
      {"a small document, past 1 MiB", 0, true},
      {"a large document, within 4 times its size", 2 << 20, false},
      {"a large document, past 4 times its size", 2 << 20, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    TestFolder folder;
    writeBytes("book.fb2", book(test.padding, test.past));
    const std::string result = runErrorText([&] { documentAt("book.fb2", DocumentFormat::kFb2); });
    EXPECT_EQ(result, test.past ? "DocumentError: Не удалось прочитать документ «" +
                                      (folder.path() / "book.fb2").string() +
                                      "» (FB2): сущности раскрываются в слишком большой текст"
                                : "(nothing thrown)");
  }
}

}  // namespace
