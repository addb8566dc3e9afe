#include "package/manifest.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/utf8.h"

namespace {

// Returns the physical lines of a manifest; fails if any line is not ended by CR LF.
std::vector<std::string> physicalLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "unterminated line";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(Manifest, RenamesTheSuiteAndKeepsEveryOtherAttribute) {
  struct Case {
    const char* name;
    std::string in;
    std::string book;
    std::string out;
  };
  const Case cases[] = {
      {"crlf", "Manifest-Version: 1.0\r\nMIDlet-Name: Fobrent\r\nMIDlet-Vendor: Zorq\r\n\r\n",
       "war.txt", "Manifest-Version: 1.0\r\nMIDlet-Name: war.txt\r\nMIDlet-Vendor: Zorq\r\n\r\n"},
      {"lf only", "MIDlet-Name: Fobrent\nMIDlet-Version: 2.1\n", "a b.txt",
       "MIDlet-Name: a b.txt\r\nMIDlet-Version: 2.1\r\n\r\n"},
      {"any case", "midlet-name: Fobrent\r\nX: y\r\n\r\n", "k", "MIDlet-Name: k\r\nX: y\r\n\r\n"},
      {"missing", "Manifest-Version: 1.0\r\n\r\n", "k",
       "Manifest-Version: 1.0\r\nMIDlet-Name: k\r\n\r\n"},
      {"continued", "MIDlet-Name: Fob\r\n rent\r\nMIDlet-Description: long\r\n  text\r\n\r\n", "k",
       "MIDlet-Name: k\r\nMIDlet-Description: long text\r\n\r\n"},
      {"only main section", "MIDlet-Name: A\r\n\r\nName: x\r\nMIDlet-Name: keep\r\n\r\n", "k",
       "MIDlet-Name: k\r\n\r\nName: x\r\nMIDlet-Name: keep\r\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(renameSuite(c.in, c.book), c.out) << c.name;
}

TEST(Manifest, FoldsLongLinesAt72BytesWithoutSplittingCharacters) {
  std::string book;
  for (int i = 0; i < 40; ++i) book += "Ж";  // two bytes each
  book += ".txt";
  std::string out = renameSuite("MIDlet-Name: Fobrent\r\nMIDlet-Vendor: Zorq\r\n\r\n", book);

  std::vector<std::string> lines = physicalLines(out);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 72u) << line;
    if (!line.empty() && line[0] == ' ')
      joined += line.substr(1);
    else
      joined += (joined.empty() ? "" : "|") + line;
    // A continuation never starts inside a UTF-8 character.
    if (line.size() > 1 && line[0] == ' ') {
      EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80);
    }
  }
  EXPECT_EQ(joined, "MIDlet-Name: " + book + "|MIDlet-Vendor: Zorq|");
  EXPECT_EQ(lines.size(), 4u) << "the name line was folded";
}

}  // namespace

namespace {

// Returns the file a phone fetches for the value url, read as a reference relative to the
// descriptor's own address: the value trimmed of spaces as a descriptor's values are, no scheme,
// the path up to "?" or "#", its escapes decoded. "" when the url is no relative path at all or
// holds a malformed escape.
std::string fetchedName(std::string url) {
  url.erase(0, url.find_first_not_of(' '));
  url.erase(url.find_last_not_of(' ') + 1);
  size_t end = url.find_first_of("/?#");
  size_t colon = url.find(':');
  if (colon != std::string::npos && colon < end) return "";  // a scheme: "a:b.jar" is absolute
  std::string path = url.substr(0, url.find_first_of("?#"));
  std::string name;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      name += path[i];
      continue;
    }
    if (i + 2 >= path.size() || !isxdigit(static_cast<unsigned char>(path[i + 1])) ||
        !isxdigit(static_cast<unsigned char>(path[i + 2])))
      return "";
    name += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return name;
}

TEST(JarUrl, EncodesOnlyWhatWouldChangeTheUrlsMeaning) {
  const std::pair<std::string, std::string> cases[] = {
      {"war.txt.jar", "war.txt.jar"},
      {"Book #1.txt.jar", "Book %231.txt.jar"},
      {"a:b.txt.jar", "a%3Ab.txt.jar"},
      {"why?.txt.jar", "why%3F.txt.jar"},
      {"50% off.txt.jar", "50%25 off.txt.jar"},
      {"скидка 50%1.txt.jar", "скидка 50%251.txt.jar"},
      {"%23?#:.jar", "%2523%3F%23%3A.jar"},
      // Names that always worked read byte for byte as before.
      {"Война и мир, том 1.txt.jar", "Война и мир, том 1.txt.jar"},
      {"my book.v2.txt.jar", "my book.v2.txt.jar"},
      {"it's (1) [a] {b} &c=d;e,f!@$+~'\".jar", "it's (1) [a] {b} &c=d;e,f!@$+~'\".jar"},
      {"back\\slash.jar", "back\\slash.jar"},
      // A descriptor's value loses its spaces at either end; the inner ones stay.
      {"  two lead.txt.jar", "%20%20two lead.txt.jar"},
      {" a .jar ", "%20a .jar%20"},
      {"   ", "%20%20%20"},
      // The descriptor is UTF-8: a byte that is no part of a UTF-8 character is escaped.
      {"\xC2\xE5\xF2\xE5\xF0.txt.jar", "%C2%E5%F2%E5%F0.txt.jar"},
      {"\xC0\xAF overlong \xED\xA0\x80 surrogate \xF4\x90\x80\x80 too high.jar",
       "%C0%AF overlong %ED%A0%80 surrogate %F4%90%80%80 too high.jar"},
      {"cut \xD0.jar", "cut %D0.jar"},
      {"\xE2\x82\xAC \xF0\x9F\x93\x96 kept.jar", "\xE2\x82\xAC \xF0\x9F\x93\x96 kept.jar"},
      {" Мир\xFF #2?.jar", "%20Мир%FF %232%3F.jar"},
  };
  for (const auto& [jar, url] : cases) {
    EXPECT_EQ(jarUrl(jar), url) << jar;
    EXPECT_EQ(fetchedName(jarUrl(jar)), jar) << "a phone fetches the jar itself: " << jar;
    EXPECT_TRUE(isUtf8(jarUrl(jar))) << jar;
  }
  // Unencoded, these were fetched as something else.
  EXPECT_EQ(fetchedName("Book #1.txt.jar"), "Book ");
  EXPECT_EQ(fetchedName("a:b.txt.jar"), "");
  EXPECT_EQ(fetchedName("50% off.txt.jar"), "");
  EXPECT_EQ(fetchedName(" a.txt.jar"), "a.txt.jar");
}

TEST(ManifestValue, IsTheMainSectionsOwnTrimmed) {
  const std::string manifest =
      "Manifest-Version: 1.0\r\nMIDlet-1: Fobrent, Fobrent.png,\r\n  Fobrent\r\n"
      "midlet-vendor:   Zorq  \r\nMIDlet-Empty:\r\n\r\nName: a.class\r\nMIDlet-Version: 9\r\n";
  EXPECT_EQ(manifestValue(manifest, "MIDlet-1"), "Fobrent, Fobrent.png, Fobrent");
  EXPECT_EQ(manifestValue(manifest, "MIDlet-Vendor"), "Zorq");
  EXPECT_EQ(manifestValue(manifest, "MIDlet-Empty"), "");
  EXPECT_EQ(manifestValue(manifest, "MIDlet-Version"), std::nullopt)
      << "an entry's, not the suite's";
  EXPECT_EQ(manifestValue(manifest, "MIDlet"), std::nullopt) << "a key's start is no key";
}

}  // namespace
