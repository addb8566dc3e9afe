#include "manifest.h"

#include <cctype>
#include <vector>

namespace {

constexpr size_t kMaxLine = 72;

// Splits a manifest into logical lines: continuation lines (leading space) are joined.
std::vector<std::string> logicalLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    if (!line.empty() && line[0] == ' ' && !lines.empty() && !lines.back().empty())
      lines.back() += line.substr(1);
    else
      lines.push_back(line);
  }
  return lines;
}

// Returns the line folded into pieces of at most 72 bytes, never splitting a UTF-8 character.
std::string foldLine(const std::string& line) {
  std::string out;
  size_t at = 0;
  size_t room = kMaxLine;
  while (line.size() - at > room) {
    size_t cut = at + room;
    while (cut > at + 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out += line.substr(at, cut - at) + "\r\n ";
    at = cut;
    room = kMaxLine - 1;
  }
  return out + line.substr(at) + "\r\n";
}

bool isNameLine(const std::string& line) {
  static const std::string kKey = "midlet-name:";
  if (line.size() < kKey.size()) return false;
  for (size_t i = 0; i < kKey.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != kKey[i]) return false;
  return true;
}

}  // namespace

std::string renameSuite(const std::string& manifest, const std::string& name) {
  std::vector<std::string> lines = logicalLines(manifest);
  // The main section ends at the first empty line; later sections belong to entries.
  size_t mainEnd = 0;
  while (mainEnd < lines.size() && !lines[mainEnd].empty()) ++mainEnd;
  bool renamed = false;
  for (size_t i = 0; i < mainEnd; ++i) {
    if (isNameLine(lines[i])) {
      lines[i] = "MIDlet-Name: " + name;
      renamed = true;
    }
  }
  if (!renamed)
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(mainEnd), "MIDlet-Name: " + name);

  std::string out;
  for (const std::string& line : lines) out += line.empty() ? "\r\n" : foldLine(line);
  // A manifest must end with a line end, and the main section with an empty line.
  if (lines.empty() || !lines.back().empty()) out += "\r\n";
  return out;
}

std::string jarUrl(const std::string& jar) {
  std::string url;
  for (char c : jar) {
    switch (c) {
      case '%':
        url += "%25";
        break;
      case '#':
        url += "%23";
        break;
      case '?':
        url += "%3F";
        break;
      case ':':
        url += "%3A";
        break;
      default:
        url += c;
    }
  }
  return url;
}
