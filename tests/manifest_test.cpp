#include "manifest.h"

#include <gtest/gtest.h>

#include <sstream>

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
