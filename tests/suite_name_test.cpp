#include "package/suite_name.h"

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace {

// The expected number is the length in bytes of the first character, with 0 for a sequence that is
// not valid UTF-8.
TEST(Utf8, TellsValidCharactersFromStrayBytes) {
  const std::pair<std::string, size_t> cases[] = {
      {"a", 1},
      {"\xD0\x96", 2},
      {"\xE2\x82\xAC", 3},
      {"\xF0\x9F\x93\x96", 4},
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
      {"\x80", 0},              // a continuation alone
      {"\xC1\xBF", 0},          // overlong
      {"\xE0\x9F\xBF", 0},      // overlong
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"\xD0", 0},          // cut short
      {"\xE2\x82z", 0},     // broken off
      {"\xC2\xE5\xF2", 0},  // Windows-1251
  };
  for (const auto& [bytes, length] : cases) EXPECT_EQ(utf8CharLength(bytes), length) << bytes;
  EXPECT_TRUE(isUtf8(""));
  EXPECT_TRUE(isUtf8("Война и мир.txt"));
  EXPECT_FALSE(isUtf8("Война \xC2\xE5\xF2.txt"));
}

TEST(SuiteName, IsValidUtf8ReadInTheLocalesEncodingElseWindows1251) {
  const struct {
    const char* what;
    std::string book;
    const char* codeset;
    std::string suite;
  } cases[] = {
      {"ASCII", "war.txt", "UTF-8", "war.txt"},
      {"UTF-8 kept byte for byte, whatever the locale", "Война и мир.txt", "KOI8-R",
       "Война и мир.txt"},
      {"KOI8-R in a KOI8-R locale", "\xf7\xcf\xca\xce\xc1.txt", "KOI8-R", "Война.txt"},
      {"Windows-1251 in a UTF-8 locale", "\xC2\xEE\xE9\xED\xE0.txt", "UTF-8", "Война.txt"},
      {"Windows-1251 in the C locale", "\xC2\xEE\xE9\xED\xE0.txt", "ANSI_X3.4-1968", "Война.txt"},
      {"Windows-1251 with no locale", "\xC2\xEE\xE9\xED\xE0.txt", "", "Война.txt"},
      {"an unknown locale encoding", "\xC2\xEE\xE9\xED\xE0.txt", "NO-SUCH-CODESET", "Война.txt"},
      {"a byte Windows-1251 lacks", "a\x98z.txt", "UTF-8", "a\xEF\xBF\xBDz.txt"},
      {"mixed: the whole name read in Windows-1251", " \xD0\x9C\xE8\xF0 #1.txt", "UTF-8",
       " Рњир #1.txt"},
  };
  // A name that is valid UTF-8 stays as it is; otherwise the locale's encoding is tried, then
  // Windows-1251. In the mixed case D0 9C alone would be a UTF-8 letter, but E8 F0 is not, so the
  // four bytes are read as Windows-1251 and give "Рњир". Byte 98 has no character there and
  // becomes U+FFFD.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string suite = suiteNameOf(c.book, c.codeset);
    EXPECT_EQ(suite, c.suite);
    EXPECT_TRUE(isUtf8(suite));
  }
}

TEST(SuiteName, LocaleEncodingComesFromTheEnvironment) {
  EXPECT_FALSE(localeCodeset().empty()) << "the C locale at least names its encoding";
}

}  // namespace
