#include "text_encoding.h"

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

TEST(Utf16, MarkupDeclarationNamesUtf8) {
  EXPECT_EQ(*utf16MarkupAsUtf8(le(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>ё</a>", true)),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>ё</a>");
  EXPECT_EQ(*utf16MarkupAsUtf8(be(u"<html>ё</html>", false)), "<html>ё</html>");
  EXPECT_FALSE(utf16MarkupAsUtf8("<html></html>"));
}

TEST(Utf8Repair, EachBadSequenceCostsItselfOnly) {
  size_t replaced = 0;
  EXPECT_EQ(repairedUtf8("абв\xFF\xFEгд", &replaced), "абв\uFFFD\uFFFDгд");
  EXPECT_EQ(replaced, 2u);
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
