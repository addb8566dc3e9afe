#include "documents/book_text_builder.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <functional>

#include "base/windows1251.h"
#include "document_fixtures.h"

namespace {

TEST(Windows1251, EveryByteMatchesTheSystemTable) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    // 0x98 has no character in Windows-1251, so iconv would fail on it.
    if (byte == 0x98) continue;
    SCOPED_TRACE(byte);
    // iconv gives the code point of the byte; the table must give the byte back.
    iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1251");
    char in = static_cast<char>(byte);
    char* from = &in;
    size_t left = 1;
    uint32_t c = 0;
    char* to = reinterpret_cast<char*>(&c);
    size_t room = 4;
    ASSERT_NE(iconv(cd, &from, &left, &to, &room), static_cast<size_t>(-1));
    iconv_close(cd);
    EXPECT_EQ(windows1251Byte(c), byte);
  }
  EXPECT_EQ(windows1251Byte(U'é'), -1);
  EXPECT_EQ(windows1251Byte(U'A'), 'A');
}

TEST(BookTextBuilder, LinesBlanksAndTitles) {
  BookTextBuilder out;
  // A blank line asked for before any text gives none.
  out.blankLine();
  out.beginTitle();
  out.text("  Часть\n первая ");
  out.endLine();
  out.text("Глава 1");
  out.endTitle();
  out.text(
      "Раз\xC2\xAD"
      "ный\t\tтекст\xE2\x80\x8B.");
  out.endLine();
  // Two requests in a row give a single blank line.
  out.blankLine();
  out.blankLine();
  out.text("Второй.");
  out.endLine();
  // Without a name an image becomes a placeholder word; with one, the name joins the text after
  // it, so "Б" and "уква" make one word.
  out.image();
  out.endLine();
  out.image("Б");
  out.text("уква");
  out.endLine();
  const BookText book = out.finish();
  EXPECT_TRUE(book.windows1251);
  EXPECT_EQ(book.text, inWindows1251("Часть первая\r\nГлава 1\r\n\r\nРазный текст.\r\n\r\n"
                                     "Второй.\r\n[рисунок]\r\nБуква\r\n"));
  // Both lines of the title form one entry, joined by ". ", at the offset of the first.
  EXPECT_EQ(book.contents, inWindows1251("0 Часть первая. Глава 1\r\n"));
}

TEST(BookTextBuilder, NotesEndTheBookUnderTheirHeading) {
  BookTextBuilder out;
  out.text("Текст" + noteMark(" (1) "));
  out.beginNotes();
  out.text(noteMark("1") + " Сноска.");
  out.endNotes();
  out.text("Ещё текст.");
  const BookText book = out.finish();
  EXPECT_EQ(book.text, inWindows1251("Текст[1]\r\nЕщё текст.\r\n\r\nПримечания\r\n\r\n"
                                     "[1] Сноска.\r\n"));
  // The heading starts at byte 24: 10 for the first line with its line end, 12 for the second and
  // 2 for the blank line, at one byte a letter.
  EXPECT_EQ(book.contents, inWindows1251("24 Примечания\r\n"));
}

// A title's text is cleaned up the same whether the book is still in Windows-1251 or has
// turned to UTF-8 before it, or turns within it; its contents entry is in the book's encoding.
TEST(BookTextBuilder, TextIsCleanedTheSameInEitherEncoding) {
  const struct {
    const char* text;
    std::string line;
    // False when the cleaned line has a character outside Windows-1251, such as é or the
    // replacement for a bad byte.
    bool fits;
  } cases[] = {
      {"  Раз\xC2\xADный\t\tтекст\xE2\x80\x8B. ", "Разный текст.", true},
      {"Глава\xC2\xA0первая\xE2\x80\x83— «вот»", "Глава первая — «вот»", true},
      {"один\r\n\r\nдва \xEF\xBB\xBF три", "один два три", true},
      {"Café  раз\xC2\xADный\tтекст", "Café разный текст", false},
      {"слово\xFF  и\x01 ещё", "слово\xEF\xBF\xBD и ещё", false},
  };
  for (const auto& c : cases) {
    for (const bool utf8First : {false, true}) {
      SCOPED_TRACE(std::string(c.text) + (utf8First ? ", after a line in UTF-8" : ""));
      BookTextBuilder out;
      if (utf8First) {
        out.text("ü");
        out.endLine();
      }
      out.beginTitle();
      out.text(c.text);
      out.endTitle();
      const BookText book = out.finish();
      const bool windows1251 = c.fits && !utf8First;
      EXPECT_EQ(book.windows1251, windows1251);
      const std::string before = utf8First ? "ü\r\n\r\n" : "";
      const std::string line = windows1251 ? inWindows1251(c.line) : c.line;
      EXPECT_EQ(book.text, before + line + "\r\n");
      // Offsets count bytes: ü takes two and the two line ends four, so the title after them
      // stands at 6.
      EXPECT_EQ(book.contents, std::to_string(before.size()) + " " + line + "\r\n");
    }
  }
}

// The reader takes single-byte text mostly in capitals for KOI8-R: such a book stays UTF-8.
TEST(BookTextBuilder, CapitalsAndForeignLettersKeepUtf8) {
  // Each letter of the first text has a Windows-1251 byte, so its capitals alone decide; in the
  // second it is ü.
  for (const char* text : {"ГЛАВА ПЕРВАЯ. ВСЁ КРУПНО, а тут мелко", "Ёлка и ü"}) {
    SCOPED_TRACE(text);
    BookTextBuilder out;
    out.beginTitle();
    out.text(text);
    out.endTitle();
    const BookText book = out.finish();
    EXPECT_FALSE(book.windows1251);
    EXPECT_EQ(book.text, std::string(text) + "\r\n");
    EXPECT_EQ(book.contents, "0 " + std::string(text) + "\r\n");
  }
}

using Step = std::function<void(BookTextBuilder&)>;

Step paragraph(std::string text) {
  return [text](BookTextBuilder& out) {
    out.text(text);
    out.endLine();
  };
}
Step title(std::string text) {
  return [text](BookTextBuilder& out) {
    out.beginTitle();
    out.text(text);
    out.endLine();
    out.endTitle();
  };
}
Step note(std::string text) {
  return [text](BookTextBuilder& out) {
    out.beginNotes();
    out.blankLine();
    out.text(text);
    out.endNotes();
  };
}
const Step kBlank = [](BookTextBuilder& out) { out.blankLine(); };
// A blank line asked for among the notes with no text after it, so a join may have to carry it
// over to the next part.
const Step kNoteBlank = [](BookTextBuilder& out) {
  out.beginNotes();
  out.blankLine();
  out.endNotes();
};
const Step kImage = [](BookTextBuilder& out) {
  out.image("alt");
  out.endLine();
};

BookText built(const std::vector<Step>& steps, size_t from, size_t to) {
  BookTextBuilder out;
  for (size_t i = from; i < to; ++i) steps[i](out);
  return out.finish();
}

// A book built in three parts, each by a builder of its own, joined in order, is the book built
// in one: the blank lines due across a join (and none at the start), the notes, the titles'
// offsets and the choice of Windows-1251.
TEST(BookTextBuilder, PartsAppendedGiveTheBookBuiltAtOnce) {
  // The é of the second book stands in a note, and the third ends in small letters after capitals,
  // so one part's letters may not settle the encoding of the whole.
  const std::vector<std::vector<Step>> books = {
      {title("Глава первая"), paragraph("Абзац[1]."), kBlank, kBlank, note("[1] Сноска."),
       kNoteBlank, paragraph("Ещё абзац."), kImage, title("Глава вторая"), kBlank,
       note("[2] Вторая."), paragraph("Конец."), kBlank},
      {kBlank, kNoteBlank, note("Café"), title("Глава"), kBlank, paragraph("Текст"), kBlank},
      {paragraph("ГЛАВА ПЕРВАЯ"), kBlank, title("ВСЁ КРУПНО"), paragraph("а тут мелко")},
  };
  for (const std::vector<Step>& steps : books) {
    const BookText whole = built(steps, 0, steps.size());
    for (size_t first = 0; first <= steps.size(); ++first) {
      // Equal bounds make an empty part, so builders that got nothing are joined too; the 13 steps
      // of the first book give 105 splits.
      for (size_t second = first; second <= steps.size(); ++second) {
        SCOPED_TRACE(std::to_string(first) + ", " + std::to_string(second));
        BookTextBuilder out;
        for (size_t i = 0; i < first; ++i) steps[i](out);
        BookTextBuilder middle, last;
        for (size_t i = first; i < second; ++i) steps[i](middle);
        for (size_t i = second; i < steps.size(); ++i) steps[i](last);
        // Appended in book order, since a title's offset depends on all the text before it.
        out.append(std::move(middle));
        out.append(std::move(last));
        const BookText joined = out.finish();
        EXPECT_EQ(joined.text, whole.text);
        EXPECT_EQ(joined.contents, whole.contents);
        EXPECT_EQ(joined.windows1251, whole.windows1251);
      }
    }
  }
}

// A large book is turned into Windows-1251 in segments on several threads: the same bytes and
// the same titles' places as on one.
TEST(BookTextBuilder, LargeBookTurnedOnThreadsIsTheSame) {
  const auto build = [](unsigned threads) {
    BookTextBuilder out;
    for (int chapter = 0; chapter < 300; ++chapter) {
      out.beginTitle();
      out.text("Глава " + std::to_string(chapter) + (chapter % 7 == 0 ? " «Ё» — №" : ""));
      out.endTitle();
      for (int line = 0; line < 400; ++line) {
        out.text("Всё смешалось в доме Облонских, line " + std::to_string(line) + ".");
        out.endLine();
      }
    }
    return out.finish(threads);
  };
  const BookText one = build(0);
  ASSERT_TRUE(one.windows1251);
  ASSERT_GT(one.text.size(), size_t{3} << 20);
  for (unsigned threads : {1u, 3u, 14u}) {
    const BookText many = build(threads);
    EXPECT_EQ(many.text, one.text) << threads;
    EXPECT_EQ(many.contents, one.contents) << threads;
  }
  // Each title's offset is where its line starts.
  const size_t last = one.contents.rfind("\r\n", one.contents.size() - 3) + 2;
  const size_t offset = std::stoul(one.contents.substr(last));
  EXPECT_EQ(one.text.substr(offset, 10), inWindows1251("Глава 299\r"));
}

}  // namespace
