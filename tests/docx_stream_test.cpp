#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document_fixtures.h"
#include "documents/zip_members.h"
#include "fs/safe_file.h"
#include "test_folder.h"

namespace {

std::string p(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }
std::string r(const std::string& text) { return "<w:r><w:t>" + text + "</w:t></w:r>"; }

const char kVmlRule[] =
    "<w:r><w:pict><v:rect style=\"width:0;height:1.5pt\" o:hralign=\"center\" o:hrstd=\"t\" "
    "o:hr=\"t\" fillcolor=\"#a0a0a0\" stroked=\"f\"/></w:pict></w:r>";

TEST(DocxStream, HorizontalRuleIsASeparatorLine) {
  struct Case {
    const char* label;
    std::string body;
    std::string text;
  };
  const Case cases[] = {
      {"a paragraph of a rule alone", p(r("До")) + p(kVmlRule) + p(r("После")),
       "До\r\n* * *\r\nПосле\r\n"},
      {"a rule amid a paragraph's text", p(r("Раз") + kVmlRule + r("два")),
       "Раз\r\n* * *\r\nдва\r\n"},
      {"a drawing marked as a rule",
       p(r("Раз")) +
           p("<w:r><w:drawing><wp:inline><a:graphic><a:graphicData hr=\"true\"/></a:graphic>"
             "</wp:inline></w:drawing></w:r>") +
           p(r("два")),
       "Раз\r\n* * *\r\nдва\r\n"},
      {"a picture that is no rule",
       p(r("Раз")) + p("<w:r><w:pict><v:rect o:hr=\"f\"/></w:pict></w:r>") + p(r("два")),
       "Раз\r\n[рисунок]\r\nдва\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    TestFolder folder;
    EXPECT_EQ(zipDocumentText(docxWith(test.body), DocumentFormat::kDocx),
              inWindows1251(test.text));
  }
}

std::string note(const char* element, const std::string& id, const std::string& paragraphs) {
  return std::string("<w:") + element + " w:id=\"" + id + "\">" + paragraphs + "</w:" + element +
         ">";
}

// Footnotes and endnotes follow in the order of their marks; a note referred to again keeps its
// first mark and stands once (a note for each reference would let a few kilobytes of references
// make gigabytes of notes); a note never referred to, or of an id no part holds, is left out.
TEST(DocxStream, NotesFollowInTheOrderOfTheirMarks) {
  const std::string body = p(r("Раз") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>" + r("два") +
                             "<w:r><w:endnoteReference w:id=\"1\"/></w:r>") +
                           "<w:sdt><w:sdtPr/><w:sdtContent>" +
                           p(r("три") + "<w:r><w:footnoteReference w:id=\"2\"/></w:r>" +
                             "<w:r><w:footnoteReference w:id=\"1\"/></w:r>" +
                             "<w:r><w:footnoteReference w:id=\"9\"/></w:r>") +
                           "</w:sdtContent></w:sdt>";
  const std::string footnotes = note("footnote", "0", p(r("Лишняя."))) +
                                note("footnote", "2", p(r("Вторая."))) +
                                note("footnote", "1", p(r("Первая.")) + p(r("Её абзац.")));
  const std::string endnotes = note("endnote", "1", p(r("Концевая.")));
  TestFolder folder;
  EXPECT_EQ(zipDocumentText(docxWith(body, footnotes, endnotes), DocumentFormat::kDocx),
            inWindows1251("Раз[1]два[2]\r\nтри[3][1][4]\r\n\r\nПримечания\r\n\r\n"
                          "[1] Первая.\r\nЕё абзац.\r\n[2] Концевая.\r\n[3] Вторая.\r\n"));
}

// Blocks inside the blocks that hold them are read in order, at any depth; what stands beside
// the body is no text.
TEST(DocxStream, BlocksInsideOtherBlocksAreRead) {
  const std::string body = p(r("Первый")) + "<w:customXml>" + p(r("Второй")) +
                           "<w:sdt><w:sdtContent>" + "<w:tbl><w:tr><w:tc>" + p(r("а")) +
                           "</w:tc><w:tc>" + p(r("б")) + "</w:tc></w:tr></w:tbl>" + "<w:ins>" +
                           p(r("Третий")) + "</w:ins></w:sdtContent></w:sdt></w:customXml>" +
                           p(r("Четвёртый"));
  std::vector<ZipEntry> entries = docxWith(body);
  const std::string background =
      "<w:background w:color=\"FFFFFF\">" + p(r("Фон")) + "</w:background>";
  entries[1].bytes.insert(entries[1].bytes.find("<w:body>"), background);
  TestFolder folder;
  EXPECT_EQ(zipDocumentText(entries, DocumentFormat::kDocx),
            inWindows1251("Первый\r\nВторой\r\nа | б\r\nТретий\r\nЧетвёртый\r\n"));
}

std::string odtNote(const std::string& citation, const std::string& body) {
  return "<text:note text:note-class=\"footnote\"><text:note-citation>" + citation +
         "</text:note-citation><text:note-body>" + body + "</text:note-body></text:note>";
}

// Each note is read where it stands, in lists and sections as in the text itself, and follows
// the text in the order of the citations.
TEST(OdtStream, NotesInsideBlocksFollowTheirCitations) {
  const std::string text =
      "<text:section><text:h text:outline-level=\"1\">Глава</text:h><text:list><text:list-item>"
      "<text:p>Пункт" +
      odtNote("1", "<text:p>Первая.</text:p><text:p>Её абзац.</text:p>") +
      "</text:p></text:list-item></text:list></text:section>"
      "<text:p>Абзац" +
      odtNote("2",
              "<text:list><text:list-item><text:p>Вторая.</text:p></text:list-item>"
              "</text:list>") +
      odtNote("*", "") +
      "</text:p><table:table><table:table-row><table:table-cell><text:p>а</text:p>" +
      "</table:table-cell><table:table-cell><text:p>б</text:p></table:table-cell></table:table-row>"
      "</table:table>";
  TestFolder folder;
  EXPECT_EQ(zipDocumentText(odtWith(text), DocumentFormat::kOdt),
            inWindows1251("Глава\r\n\r\nПункт[1]\r\nАбзац[2][*]\r\nа | б\r\n\r\nПримечания\r\n\r\n"
                          "[1] Первая.\r\nЕё абзац.\r\n[2] Вторая.\r\n[*]\r\n"));
}

// The members are read as streams: none of those the text comes from is inflated whole.
class WatchedZip : public ZipMembers {
 public:
  using ZipMembers::ZipMembers;
  std::unique_ptr<ByteSource> open(const std::string& name) override {
    opened.push_back(name);
    return ZipMembers::open(name);
  }
  std::vector<std::string> opened;
};

TEST(DocxStream, MembersAreReadAsStreams) {
  struct Case {
    const char* label;
    std::vector<ZipEntry> entries;
    DocumentFormat format;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"DOCX",
       docxBook(),
       DocumentFormat::kDocx,
       {"word/styles.xml", "word/document.xml", "word/footnotes.xml"}},
      {"ODT", odtBook(), DocumentFormat::kOdt, {"content.xml"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    TestFolder folder;
    writeZip("book.zip", test.entries);
    const InFile source("book.zip");
    auto zip = std::make_unique<WatchedZip>(source, DocumentLimits{});
    WatchedZip& watched = *zip;
    RecognisedFormat recognised{test.format, std::move(zip)};
    EXPECT_TRUE(documentText(source, recognised).windows1251);
    EXPECT_EQ(watched.opened, test.opened);
  }
}

}  // namespace
