#include <gtest/gtest.h>

#include <string>

#include "document_fixtures.h"
#include "documents/fb2_reader.h"

namespace {

std::string wholeText(const std::string& bytes) {
  BookTextBuilder out;
  readFb2(bytes, {}, out, {0, kPieceBytes});
  return out.finish().text;
}

std::string fb2(const std::string& bodies) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook "
         "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
         "xmlns:l=\"http://www.w3.org/1999/xlink\">" +
         bodies + "</FictionBook>";
}

// What pandoc -t fb2 makes of a markdown manual whose paragraphs are divs: their text stands
// straight in the section, in the notes too.
const char kPandocFb2[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" xmlns:l="http://www.w3.org/1999/xlink"><description><title-info><genre>unrecognised</genre></title-info><document-info><program-used>pandoc</program-used></document-info></description><body><title><p /></title><section id="руководство"><title><p>Руководство</p></title>Введение с <strong>жирным</strong> словом и <a l:href="http://x.org">ссылкой</a>.<p>Обычный абзац со сноской.<a l:href="#n1" type="note">[1]</a></p>Ещё <emphasis>простой</emphasis> текст.</section></body><body name="notes"><section id="n1"><title><p>1</p></title>Сноска <strong>жирная</strong>.</section></body></FictionBook>
)";

// The words are pandoc's own plain text of the same markdown, line for line.
TEST(Fb2Inline, PandocsTextInSectionsIsKept) {
  EXPECT_EQ(wholeText(kPandocFb2),
            inWindows1251("Руководство\r\n\r\nВведение с жирным словом и ссылкой.\r\n"
                          "Обычный абзац со сноской.[1]\r\nЕщё простой текст.\r\n\r\n"
                          "Примечания\r\n\r\n[1] Сноска жирная.\r\n"));
}

TEST(Fb2Inline, InlineContentAmongBlocksIsALineInPlace) {
  struct Case {
    const char* label;
    std::string bodies;
    std::string text;
  };
  const Case cases[] = {
      {"runs of text and inline elements, each ended by a block",
       "<body><section>Раз <strong>два</strong> <emphasis>три</emphasis><sup>4</sup>"
       "<style name=\"x\">пять</style> <code>шесть</code> <strikethrough>семь</strikethrough>"
       "<sub>8</sub><p>Абзац.</p>\n  хвост <a l:href=\"#x\">ссылка</a>\n</section></body>",
       "Раз два три4пять шесть семь8\r\nАбзац.\r\nхвост ссылка\r\n"},
      {"straight in a body",
       "<body>До <strong>всего</strong><section><p>Глава.</p></section>"
       "после</body>",
       "До всего\r\nГлава.\r\nпосле\r\n"},
      {"in a cite, with its author",
       "<body><section><p>До.</p><cite>Цитата <emphasis>целиком</emphasis>.<text-author>Автор"
       "</text-author></cite>После.</section></body>",
       "До.\r\n\r\nЦитата целиком.\r\nАвтор\r\n\r\nПосле.\r\n"},
      {"in an epigraph and an annotation",
       "<body><epigraph>Эпиграф <strong>смело</strong></epigraph><section><annotation>"
       "Аннотация <emphasis>тут</emphasis><p>Её абзац.</p></annotation><p>Текст.</p></section>"
       "</body>",
       "Эпиграф смело\r\n\r\nАннотация тут\r\nЕё абзац.\r\nТекст.\r\n"},
      {"in a poem and a stanza, with its subtitle, verses and date",
       "<body><section><poem>Пролог<stanza><subtitle>I</subtitle>Зачин<v>Строка раз,</v>"
       "<v>строка два.</v></stanza><date>1830</date></poem></section></body>",
       "Пролог\r\n\r\nI\r\n\r\nЗачин\r\nСтрока раз,\r\nстрока два.\r\n\r\n1830\r\n"},
      {"before a table and after a subtitle",
       "<body><section>Перед<table><tr><td>а</td><td>б</td></tr></table>Между<subtitle>Под"
       "</subtitle>После</section></body>",
       "Перед\r\nа | б\r\nМежду\r\n\r\nПод\r\n\r\nПосле\r\n"},
      {"a note's own text, led by its mark",
       "<body><p>Текст<a l:href=\"#n1\" type=\"note\">1</a><a l:href=\"#n2\" type=\"note\">2</a>"
       "</p></body><body name=\"notes\"><title><p>Сноски</p></title>\n<section id=\"n1\">"
       "<title><p>1</p></title>\n  Первая <strong>сноска</strong>.<p>Её абзац.</p></section>"
       "<section id=\"n2\"><title><p>2</p></title><emphasis>Вторая</emphasis></section></body>",
       "Текст[1][2]\r\n\r\nПримечания\r\n\r\n[1] Первая сноска.\r\nЕё абзац.\r\n"
       "[2] Вторая\r\n"},
      {"a skipped notes title ends the line",
       "<body><p>Т</p></body><body name=\"notes\">раз<title><p>Сноски</p></title>два</body>",
       "Т\r\n\r\nПримечания\r\n\r\nраз\r\nдва\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    EXPECT_EQ(wholeText(fb2(test.bodies)), inWindows1251(test.text));
  }
}

// Inline content that runs across a cut between pieces would be cut into two lines: such a
// document is read whole. Inline content within a body's children cuts nowhere.
TEST(Fb2Inline, PiecesGiveTheWholeDocumentsText) {
  struct Case {
    const char* label;
    std::string bytes;
    bool inPieces;
  };
  const Case cases[] = {
      {"pandoc", kPandocFb2, true},
      {"inline in sections",
       fb2("<body><section>Раз <strong>два</strong><p>Абзац.</p>три</section>"
           "<section><title><p>Глава</p></title>четыре <emphasis>пять</emphasis></section>"
           "хвост<section><p>шесть</p></section></body>"),
       true},
      {"inline across a cut",
       fb2("<body><section><p>Абзац.</p></section>раз <strong>два</strong> <emphasis>три"
           "</emphasis></body>"),
       false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    const std::string whole = wholeText(test.bytes);
    for (const ParseOptions options : {ParseOptions{1, 1}, ParseOptions{4, 1}}) {
      BookTextBuilder out;
      EXPECT_EQ(readFb2InPieces(test.bytes, {}, out, options), test.inPieces);
      if (test.inPieces) {
        EXPECT_EQ(out.finish().text, whole);
      }
      BookTextBuilder read;
      readFb2(test.bytes, {}, read, options);
      EXPECT_EQ(read.finish().text, whole);
    }
  }
}

}  // namespace
