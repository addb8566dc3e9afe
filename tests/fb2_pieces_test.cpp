#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document_fixtures.h"
#include "documents/document_text.h"
#include "documents/fb2_reader.h"
#include "fs/run_error.h"
#include "test_folder.h"

namespace {

BookText wholeBook(const std::string& bytes) {
  BookTextBuilder out;
  readFb2(bytes, {}, out, {0, kPieceBytes});
  return out.finish();
}

// The book read in pieces; fails the test when the pieces do not give it.
BookText piecesBook(const std::string& bytes, const ParseOptions& options) {
  BookTextBuilder out;
  EXPECT_TRUE(readFb2InPieces(bytes, {}, out, options));
  return out.finish();
}

void expectSameBook(const std::string& bytes) {
  const BookText whole = wholeBook(bytes);
  ASSERT_TRUE(whole.windows1251 || !whole.text.empty());
  for (const ParseOptions options : {ParseOptions{1, 1}, ParseOptions{4, 1}, ParseOptions{4, 64}}) {
    SCOPED_TRACE(std::to_string(options.threads) + " threads, pieces of " +
                 std::to_string(options.pieceBytes));
    const BookText pieces = piecesBook(bytes, options);
    EXPECT_EQ(pieces.text, whole.text);
    EXPECT_EQ(pieces.contents, whole.contents);
    EXPECT_EQ(pieces.windows1251, whole.windows1251);
  }
}

TEST(Fb2Pieces, GiveTheBookTheWholeDocumentGives) {
  const std::pair<const char*, std::string> cases[] = {
      {"UTF-8", fb2Book("UTF-8")},
      {"windows-1251", fb2Book("windows-1251")},
      // Without a declaration the whole is read as Windows-1251; "Рё" alone would pass for UTF-8.
      {"windows-1251 undeclared",
       inWindows1251("<FictionBook><body><section><title><p>Глава</p></title><p>Рё</p>"
                     "</section><p>Рё</p><p>абв</p></body></FictionBook>")},
      {"prefixed names",
       "<?xml version=\"1.0\"?>\n<fb:FictionBook xmlns:fb=\"http://www.gribuser.ru/xml/"
       "fictionbook/2.0\" xmlns:xl=\"http://www.w3.org/1999/xlink\"><fb:body><fb:section>"
       "<fb:title><fb:p>Глава</fb:p></fb:title><fb:p>Текст<fb:a xl:href=\"#n1\" type=\"note\">1"
       "</fb:a>.</fb:p></fb:section></fb:body><fb:body name=\"notes\"><fb:section id=\"n1\">"
       "<fb:title><fb:p>1</fb:p></fb:title><fb:p>Сноска.</fb:p></fb:section></fb:body>"
       "</fb:FictionBook>"},
      // The notes body's pieces are notes all through: its title is left out in each, and each
      // note's mark leads its own text; an empty body and a body after the notes.
      {"notes in pieces",
       "<FictionBook><body><p>Текст[1][2][3]</p></body><body name=\"notes\">"
       "<title><p>Сноски</p></title>"
       "<section id=\"n1\"><title><p>1</p></title><p>Первая.</p><p>Ещё.</p></section>"
       "<title><p>Снова</p></title>"
       "<section id=\"n2\"><title><p>2</p></title></section>"
       "<section id=\"n3\"><p>Третья.</p></section><p>После.</p></body>"
       "<body name=\"comments\"/><body><section><title><p>Конец</p></title><p>Да.</p>"
       "</section></body></FictionBook>"},
  };
  for (const auto& [label, bytes] : cases) {
    SCOPED_TRACE(label);
    expectSameBook(bytes);
  }
}

// Some 1 MB of chapters, poems, notes and markup, in Windows-1251: the pieces of the usual
// size and the smallest give the same book as the whole.
TEST(Fb2Pieces, LargeBookIsTheSameBook) {
  std::string body, notes;
  for (int i = 1; i <= 1000; ++i) {
    const std::string n = std::to_string(i);
    body += "<section><title><p>Глава " + n + "</p><p>о разном</p></title>\n";
    for (int j = 0; j < 6; ++j)
      body += "<p>Абзац " + n + "." + std::to_string(j) +
              " — тут <emphasis>слова</emphasis> &amp; «кавычки»,   пробелы\n и "
              "<strong>ещё</strong> немного текста, чтобы абзац был длинным.</p>\n";
    body += "<p>Сноска<a type=\"note\" href=\"#n" + n + "\">" + n + "</a>.</p>";
    if (i % 10 == 0)
      body +=
          "<poem><title><p>Стих</p></title><stanza><v>Строка одна,</v><v>строка "
          "две.</v></stanza></poem>";
    if (i % 7 == 0) body += "<image href=\"#pic\"/><empty-line/><subtitle>* * *</subtitle>";
    body += "</section>\n";
    notes += "<section id=\"n" + n + "\"><title><p>" + n + "</p></title><p>Примечание " + n +
             ".</p></section>\n";
  }
  const std::string bytes =
      inWindows1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<FictionBook><body>\n" +
                    body + "</body>\n<body name=\"notes\">" + notes + "</body></FictionBook>\n");
  ASSERT_GT(bytes.size(), 1u << 20);
  const BookText whole = wholeBook(bytes);
  for (const ParseOptions options : {ParseOptions{4, kPieceBytes}, ParseOptions{4, 4096}}) {
    SCOPED_TRACE(options.pieceBytes);
    const BookText pieces = piecesBook(bytes, options);
    EXPECT_TRUE(pieces.text == whole.text);
    EXPECT_TRUE(pieces.contents == whole.contents);
  }
  // The program's own choice, on this machine's cores.
  TestFolder folder;
  writeBytes("large.fb2", bytes);
  EXPECT_TRUE(documentAt("large.fb2", DocumentFormat::kFb2).text == whole.text);
}

std::string message(const std::string& name, const ParseOptions& options) {
  try {
    documentAt(name, DocumentFormat::kFb2, {}, options);
  } catch (const RunError& error) {
    return error.kind() + ": " + error.what();
  }
  return "(nothing thrown)";
}

std::string nested(int sections) {
  std::string xml = "<FictionBook><body><p>a</p>";
  for (int i = 0; i < sections; ++i) xml += "<section>";
  xml += "<p>x</p>";
  for (int i = 0; i < sections; ++i) xml += "</section>";
  return xml + "<p>b</p></body></FictionBook>";
}

// A document whose pieces fail is read whole: the fault and its line are the whole document's,
// in whatever piece or in the rest of the document it stands.
TEST(Fb2Pieces, FaultsAreTheWholeDocuments) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook>\n<body>\n";
  struct Case {
    const char* label;
    std::string bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"in the last piece",
       head + "<section><p>a</p></section>\n<section><p>b&nbsp;</p></section>\n</body>\n"
              "</FictionBook>\n",
       "повреждённый XML, строка 5: Entity 'nbsp' not defined"},
      {"past the bodies",
       head + "<section><p>a</p></section>\n<section><p>b</p></section>\n</body>\n"
              "<binary id=\"x\">&nbsp;</binary>\n</FictionBook>\n",
       "повреждённый XML, строка 7: Entity 'nbsp' not defined"},
      {"no FictionBook", "<html><body><p>a</p><p>b</p></body></html>",
       "в документе нет книги FictionBook"},
      {"one level too deep", nested(253), "элементы вложены глубже чем на 256 уровней"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    TestFolder folder;
    writeBytes("bad.fb2", test.bytes);
    BookTextBuilder out;
    EXPECT_FALSE(readFb2InPieces(test.bytes, {}, out, {4, 1}));
    EXPECT_TRUE(out.lineEmpty());
    EXPECT_FALSE(out.hasText());
    for (const ParseOptions options : {ParseOptions{0, 1}, ParseOptions{4, 1}})
      EXPECT_EQ(message("bad.fb2", options), "DocumentError: Не удалось прочитать документ «" +
                                                 (folder.path() / "bad.fb2").string() +
                                                 "» (FB2): " + test.reason);
  }
}

// The pieces stand as deep as in the whole document: the deepest it may be reads in pieces.
TEST(Fb2Pieces, DeepestDocumentReadsInPieces) { expectSameBook(nested(252)); }

}  // namespace
