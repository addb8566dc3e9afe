#include "documents/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string le(std::u16string_view text, bool mark) {
  std::string bytes = mark ? "\xFF\xFE" : "";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

std::string be(std::u16string_view text, bool mark) {
  std::string bytes = mark ? "\xFE\xFF" : "";
  for (char16_t c : text) {
    bytes += static_cast<char>(c >> 8);
    bytes += static_cast<char>(c & 0xFF);
  }
  return bytes;
}

TEST(Utf16, ByteOrderByMarkOrFirstCharacter) {
  EXPECT_EQ(utf16Order(le(u"текст", true)), Utf16Order::kLittleEndian);
  EXPECT_EQ(utf16Order(be(u"текст", true)), Utf16Order::kBigEndian);
  EXPECT_EQ(utf16Order(le(u"<html>", false)), Utf16Order::kLittleEndian);
  EXPECT_EQ(utf16Order(be(u"<html>", false)), Utf16Order::kBigEndian);
  EXPECT_EQ(utf16Order("<html>"), Utf16Order::kNone);
  EXPECT_EQ(utf16Order("\xEF\xBB\xBFtext"), Utf16Order::kNone);
  EXPECT_EQ(utf16Order(""), Utf16Order::kNone);
}

TEST(Utf16, DecodesBothOrdersSurrogatesAndFaults) {
  EXPECT_EQ(utf16ToUtf8(le(u"Ёж\r\n", true), Utf16Order::kLittleEndian), "Ёж\r\n");
  EXPECT_EQ(utf16ToUtf8(be(u"Ёж", true), Utf16Order::kBigEndian), "Ёж");
  EXPECT_EQ(utf16ToUtf8(le(u"a\U0001F600b", false), Utf16Order::kLittleEndian), "a\U0001F600b");
  // An unpaired surrogate and an odd last byte each cost one character.
  EXPECT_EQ(utf16ToUtf8(le(u"a\xD800"
                           u"b",
                           false),
                        Utf16Order::kLittleEndian),
            "a\uFFFDb");
  EXPECT_EQ(utf16ToUtf8(le(u"a", false) + "x", Utf16Order::kLittleEndian), "a\uFFFD");
}

// Texts cut in two places anywhere decode as the whole does: a mark, a surrogate pair, a lone
// surrogate, and a high surrogate or an odd byte at the very end.
TEST(Utf16, PiecesCutInsideACharacter) {
  std::u16string text = u"\uFEFFЁж\U0001F600a";
  text += char16_t{0xD800};
  text += u"b";
  const std::u16string endsHigh = text + char16_t{0xDBFF};
  for (const bool little : {true, false}) {
    const Utf16Order order = little ? Utf16Order::kLittleEndian : Utf16Order::kBigEndian;
    for (const std::string& bytes : {little ? le(text, false) + "x" : be(text, false) + "x",
                                     little ? le(endsHigh, false) : be(endsHigh, false)}) {
      const std::string whole = utf16ToUtf8(bytes, order);
      for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        for (size_t second = cut; second <= bytes.size(); ++second) {
          Utf16Decoder decoder(order);
          std::string out;
          decoder.feed(std::string_view(bytes).substr(0, cut), out);
          decoder.feed(std::string_view(bytes).substr(cut, second - cut), out);
          decoder.feed(std::string_view(bytes).substr(second), out);
          decoder.finish(out);
          ASSERT_EQ(out, whole) << little << " " << cut << " " << second;
        }
      }
    }
  }
}

// Each text cut in two anywhere decodes as the whole does; a byte that is no character costs
// itself alone.
TEST(TextDecoder, EachEncodingInPieces) {
  const struct {
    const char* encoding;
    std::string bytes;
    std::string want;
  } cases[] = {
      {"UTF-8", "\xEF\xBB\xBFЁж\xFFа", "Ёж\uFFFDа"},
      {"utf8", "Ёж", "Ёж"},
      {"UTF-16LE", le(u"Ёж", true), "Ёж"},
      {"UTF-16BE", be(u"Ёж", false), "Ёж"},
      {"windows-1251", "\xa8\xe6 \x98\xe0", "Ёж \uFFFDа"},
      {"KOI8-R", "\xb3\xd6", "Ёж"},
      {"IBM866", "\xf0\xa6", "Ёж"},
      {"EUC-JP", "\xC6\xFC\xCB\xDC", "日本"},
      {"EUC-JP", "\xC6\xFC\xCB", "日\uFFFD"},  // cut short at the end
  };
  for (const auto& c : cases) {
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      const std::unique_ptr<TextDecoder> decoder = textDecoder(c.encoding);
      ASSERT_TRUE(decoder) << c.encoding;
      std::string out;
      decoder->feed(std::string_view(c.bytes).substr(0, cut), out);
      decoder->feed(std::string_view(c.bytes).substr(cut), out);
      decoder->finish(out);
      EXPECT_EQ(out, c.want) << c.encoding << " cut at " << cut;
    }
  }
  EXPECT_EQ(textDecoder("x-no-such"), nullptr);
}

TEST(Utf16, MarkupDeclarationNamesUtf8) {
  EXPECT_EQ(*utf16MarkupAsUtf8(le(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>ё</a>", true)),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>ё</a>");
  EXPECT_EQ(*utf16MarkupAsUtf8(be(u"<html>ё</html>", false)), "<html>ё</html>");
  EXPECT_FALSE(utf16MarkupAsUtf8("<html></html>"));
}

TEST(Utf8Repair, EachBadSequenceCostsItselfOnly) {
  EXPECT_EQ(repairedUtf8("абв\xFF\xFEгд"), "абв\uFFFD\uFFFDгд");
  EXPECT_EQ(repairedUtf8("a\xD0"), "a\uFFFD");                    // cut at the end
  EXPECT_EQ(repairedUtf8("\xC0\xAF"), "\uFFFD\uFFFD");            // overlong
  EXPECT_EQ(repairedUtf8("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");  // a surrogate
}

TEST(Utf8Repair, PiecesCutInsideACharacter) {
  const std::string text = "Всё \xFF смешалось \xE2\x82\xAC";
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    for (size_t second = cut; second <= text.size(); ++second) {
      Utf8Repair repair;
      std::string out;
      repair.feed(std::string_view(text).substr(0, cut), out);
      repair.feed(std::string_view(text).substr(cut, second - cut), out);
      repair.feed(std::string_view(text).substr(second), out);
      repair.finish(out);
      ASSERT_EQ(out, repairedUtf8(text)) << cut << " " << second;
    }
  }
  Utf8Repair repair;
  std::string out;
  repair.feed("a\xE2\x82", out);
  repair.finish(out);
  EXPECT_EQ(out, "a\uFFFD\uFFFD");
}

TEST(GuessEncoding, AsTheReaderGuesses) {
  const struct {
    std::string bytes;
    GuessedEncoding want;
  } cases[] = {
      {"plain ascii", GuessedEncoding::kUtf8},
      {"Всё смешалось в доме", GuessedEncoding::kUtf8},
      // Two stray bytes among many letters leave it UTF-8.
      {"Всё смешалось в доме Облонских. Жена узнала, что муж \xFF\xFE был в связи",
       GuessedEncoding::kUtf8},
      {"\xc2\xf1\xb8 \xf1\xec\xe5\xf8\xe0\xeb\xee\xf1\xfc", GuessedEncoding::kWindows1251},
      {"\xf7\xd3\xa3 \xd3\xcd\xc5\xdb\xc1\xcc\xcf\xd3\xd8", GuessedEncoding::kKoi8r},
      {"\x82\xe1\xf1 \xe1\xac\xa5\xe8\xa0\xab\xae\xe1\xec \xa2 \xa4\xae\xac\xa5 "
       "\x8e\xa1\xab\xae\xad\xe1\xaa\xa8\xe5. \x86\xa5\xad\xa0 \xe3\xa7\xad\xa0\xab\xa0",
       GuessedEncoding::kCp866},
  };
  for (const auto& c : cases) EXPECT_EQ(guessEncoding(c.bytes), c.want) << c.bytes;
}

}  // namespace
