#include <gtest/gtest.h>

#include <string>

#include "document_fixtures.h"
#include "documents/document_text.h"
#include "documents/text_encoding.h"
#include "test_folder.h"

namespace {

std::string utf16(std::string_view utf8, bool little) {
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  std::u16string units;
  for (size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) c = (c << 6) | (utf8[at + i] & 0x3F);
    at += length;
    if (c >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
  }
  for (char16_t u : units) {
    const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes;
}

BookText bookOf(const std::string& name, const std::string& bytes) {
  writeBytes(name, bytes);
  return documentAt(name, formatAt(name));
}

// Notepad's "Unicode" texts: converted character for character, lines and blank lines kept.
TEST(DocumentEncoding, Utf16TextKeepsEveryLine) {
  const std::string text = "Глава первая\r\n\r\n  Всё смешалось в доме Облонских.\r\nЁж\r\n";
  for (bool little : {true, false}) {
    TestFolder folder;
    ASSERT_EQ(formatAt((writeBytes("war.txt", utf16(text, little)), "war.txt")),
              DocumentFormat::kUtf16Text);
    const BookText book = bookOf("war.txt", utf16(text, little));
    EXPECT_TRUE(book.windows1251);
    EXPECT_EQ(book.text, inWindows1251(text));
    EXPECT_EQ(book.contents, "");
    // A character Windows-1251 has not keeps the book in UTF-8.
    const BookText wide = bookOf("wide.txt", utf16(text + "漢字 \U0001F600\r\n", little));
    EXPECT_FALSE(wide.windows1251);
    EXPECT_EQ(wide.text, text + "漢字 \U0001F600\r\n");
  }
}

// The file is read in pieces of 1 MiB: a pair of surrogates across two pieces is one
// character, and an odd last byte is one unreadable character.
TEST(DocumentEncoding, Utf16TextAcrossPiecesAndAnOddEnd) {
  TestFolder folder;
  const std::string filler((size_t{1} << 19) - 2, 'a');
  const BookText book = bookOf("long.txt", utf16(filler + "\U0001F600b", true) + "x");
  EXPECT_EQ(book.text, filler + "\U0001F600b\uFFFD");
}

// An FB2 in UTF-16, with its byte order mark or by its declaration alone, reads as in UTF-8.
TEST(DocumentEncoding, Utf16Fb2ReadsAsUtf8) {
  TestFolder folder;
  const BookText want = bookOf("utf8.fb2", fb2Book("UTF-8"));
  for (bool little : {true, false}) {
    std::string xml = fb2Book("UTF-8");
    xml.replace(xml.find("UTF-8"), 5, "UTF-16");
    const std::string bytes = utf16(xml, little);
    const BookText marked = bookOf("marked.fb2", bytes);
    EXPECT_EQ(marked.text, want.text);
    EXPECT_EQ(marked.contents, want.contents);
    const BookText bare = bookOf("bare.fb2", bytes.substr(2));
    EXPECT_EQ(bare.text, want.text);
  }
}

// One stray byte costs itself alone: the rest of the book is read in its own encoding.
TEST(DocumentEncoding, StrayBytesInUtf8Fb2CostThemselves) {
  TestFolder folder;
  std::string fb2 = fb2Book("UTF-8");
  const size_t at = fb2.find("Второй");
  ASSERT_NE(at, std::string::npos);
  fb2.insert(at, "\xFF\xFE");
  for (const std::string& bytes : {fb2, fb2.substr(fb2.find("?>") + 2)}) {
    const BookText book = bookOf("stray.fb2", bytes);
    EXPECT_FALSE(book.windows1251);
    EXPECT_NE(book.text.find("\r\n\uFFFD\uFFFDВторой абзац.\r\n"), std::string::npos) << book.text;
    EXPECT_NE(book.text.find("Первый абзац со сноской[1]."), std::string::npos) << book.text;
  }
}

}  // namespace
