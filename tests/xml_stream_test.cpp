#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "document_fixtures.h"
#include "documents/xml_document.h"

namespace {

// A document made as it is read, piece by piece, never whole: a head, count copies of a
// piece, and a tail; then what end() does, at the end of the bytes (nothing by default).
class MadeSource : public ByteSource {
 public:
  MadeSource(std::string head, std::string piece, size_t count, std::string tail)
      : head_(std::move(head)), piece_(std::move(piece)), count_(count), tail_(std::move(tail)) {}
  std::function<void()> end = [] {};
  size_t served = 0;  // bytes handed out so far

  size_t size() const { return head_.size() + piece_.size() * count_ + tail_.size(); }

  size_t read(char* out, size_t size) override {
    size_t n = 0;
    while (n < size && served < this->size()) {
      out[n++] = at(served);
      ++served;
    }
    if (n == 0) end();
    return n;
  }

 private:
  char at(size_t offset) const {
    if (offset < head_.size()) return head_[offset];
    offset -= head_.size();
    if (offset < piece_.size() * count_) return piece_[offset % piece_.size()];
    return tail_[offset - piece_.size() * count_];
  }

  std::string head_, piece_;
  size_t count_;
  std::string tail_;
};

// Some 4 MB of paragraphs: each is handed to the reader while the stream has read no more than
// a little past it, never the whole document.
TEST(XmlStream, ReadsOnlyALittleAheadOfTheNodeItGives) {
  const std::string piece = "<w:p><w:r><w:t>Строка текста.</w:t></w:r></w:p>\n";
  const size_t count = 4'000'000 / piece.size();
  const std::string head = "<w:document xmlns:w=\"urn:w\"><w:body>";
  MadeSource source(head, piece, count, "</w:body></w:document>");
  size_t paragraphs = 0;
  size_t furthestAhead = 0;
  readXmlStream(source, source.size(), "word/document.xml", [&](XmlStream& xml) {
    walkXmlStream(
        xml,
        [](const xmlNode*, int depth) { return depth < 2 ? XmlTake::kChildren : XmlTake::kWhole; },
        [&](const xmlNode* node) {
          if (!isElement(node, "p")) return;
          ASSERT_EQ(textWithin(node), "Строка текста.");
          const size_t end = head.size() + ++paragraphs * piece.size();
          furthestAhead = std::max(furthestAhead, source.served - std::min(source.served, end));
        });
  });
  EXPECT_EQ(paragraphs, count);
  EXPECT_LT(furthestAhead, 256u << 10);
}

std::string message(const std::function<void()>& call) {
  try {
    call();
  } catch (const DocumentFault& fault) {
    return fault.what();
  } catch (const std::bad_alloc&) {
    return "bad_alloc";
  }
  return "(nothing thrown)";
}

void readAll(ByteSource& source, uint64_t size) {
  readXmlStream(source, size, "content.xml", [](XmlStream& xml) {
    while (xml.read()) {
    }
  });
}

// What the source throws comes through the stream as it is, before the XML's own fault: as if
// the member had been read whole first.
TEST(XmlStream, SourceFaultsComeFirst) {
  const std::string big(3'400'000, 'x');
  struct Case {
    const char* label;
    std::string piece;
    std::function<void()> end;
    std::string message;
  };
  const Case cases[] = {
      {"the source's fault", "<p>a</p>",
       [] { throw DocumentFault("«content.xml» в архиве повреждён"); },
       "«content.xml» в архиве повреждён"},
      {"before damaged XML", "<p>a</b>", [] { throw DocumentFault("«content.xml» повреждён"); },
       "«content.xml» повреждён"},
      {"before a text node past libxml2's cap", big,
       [] { throw DocumentFault("«content.xml» распаковывается больше чем в 16 МБ"); },
       "«content.xml» распаковывается больше чем в 16 МБ"},
      {"out of memory", "<p>a</p>", [] { throw std::bad_alloc(); }, "bad_alloc"},
      {"damaged XML alone", "<p>a</b>", [] {},
       "повреждённый XML в «content.xml», строка 1: Opening and ending tag mismatch: p line 1 "
       "and b"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    MadeSource source("<text>", test.piece, 3, "</text>");
    source.end = test.end;
    EXPECT_EQ(message([&] { readAll(source, source.size()); }), test.message);
  }
}

// libxml2 out of memory is said as such, with its own words after: here its cap on a text
// node, which it reports as memory run out.
TEST(XmlStream, LibxmlOutOfMemoryIsNoDamagedXml) {
  MadeSource source("<text>", std::string(1000, 'x'), 11'000, "</text>");
  EXPECT_EQ(message([&] { readAll(source, source.size()); }),
            "не хватило памяти, чтобы прочитать документ в «content.xml»: "
            "xmlSAX2Characters: huge text node");
}

// A stream without a declared encoding is read in Windows-1251 when its first bytes are no
// UTF-8, as the whole document would be; a UTF-8 character cut by the end of those first bytes
// is no sign of another encoding.
TEST(XmlStream, EncodingIsToldByTheFirstBytes) {
  struct Case {
    const char* label;
    std::string head;
    std::string text;
  };
  const std::string cyrillic = "Ёжик в тумане";
  const Case cases[] = {
      {"Windows-1251", "<text>" + inWindows1251(cyrillic), cyrillic},
      {"UTF-8 cut at the end of the first bytes", "<text>" + std::string(65536 - 7, 'a') + cyrillic,
       std::string(65536 - 7, 'a') + cyrillic},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    MadeSource source(test.head, "", 0, "</text>");
    std::string text;
    readXmlStream(source, source.size(), "content.xml", [&](XmlStream& xml) {
      ASSERT_TRUE(xml.read());
      text = textWithin(xml.expand());
    });
    EXPECT_EQ(text, test.text);
  }
}

// A fault the parser would meet again at every step (each "--" of a megabyte of comment) refuses
// the document at the first: read on, it cost time by the square of its length, minutes here.
TEST(XmlStream, AFaultMetOverAndOverStopsAtTheFirst) {
  std::string comment;
  for (size_t i = 0; i < (size_t{1} << 20) / 3; ++i) comment += "-- ";
  const std::string bytes = "<?xml version=\"1.0\"?><FictionBook><!--" + comment +
                            "--><body><p>x</p></body></FictionBook>";
  const std::string want = "повреждённый XML в «a.fb2», строка 1: Double hyphen within comment";
  EXPECT_EQ(message([&] { parseXml(bytes, "a.fb2"); }), want);
  EXPECT_EQ(message([&] {
              readXmlStream(std::string_view(bytes), "a.fb2", [](XmlStream& xml) {
                while (xml.read()) {
                }
              });
            }),
            want);
}

}  // namespace
