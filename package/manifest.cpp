#include "package/manifest.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "base/utf8.h"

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

// Returns true when line holds attribute key: the key, matched without regard to case, then ':'.
bool isAttribute(const std::string& line, std::string_view key) {
  if (line.size() <= key.size() || line[key.size()] != ':') return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) !=
        std::tolower(static_cast<unsigned char>(key[i])))
      return false;
  return true;
}

// Returns where the main section ends: at the first empty line.
size_t mainSectionEnd(const std::vector<std::string>& lines) {
  size_t end = 0;
  while (end < lines.size() && !lines[end].empty()) ++end;
  return end;
}

std::string percentEncoded(unsigned char byte) {
  char code[4];
  std::snprintf(code, sizeof code, "%%%02X", byte);
  return code;
}

}  // namespace

std::string renameSuite(const std::string& manifest, const std::string& name) {
  std::vector<std::string> lines = logicalLines(manifest);
  // Later sections belong to entries.
  size_t mainEnd = mainSectionEnd(lines);
  bool renamed = false;
  for (size_t i = 0; i < mainEnd; ++i) {
    if (isAttribute(lines[i], "MIDlet-Name")) {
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

std::optional<std::string> manifestValue(const std::string& manifest, std::string_view key) {
  std::vector<std::string> lines = logicalLines(manifest);
  size_t mainEnd = mainSectionEnd(lines);
  for (size_t i = 0; i < mainEnd; ++i) {
    if (!isAttribute(lines[i], key)) continue;
    const std::string& line = lines[i];
    size_t from = line.find_first_not_of(' ', key.size() + 1);
    if (from == std::string::npos) return std::string();
    return line.substr(from, line.find_last_not_of(' ') + 1 - from);
  }
  return std::nullopt;
}

std::string jarUrl(const std::string& jar) {
  const size_t first = jar.find_first_not_of(' ');
  const size_t last = jar.find_last_not_of(' ');
  std::string url;
  for (size_t i = 0; i < jar.size();) {
    const char c = jar[i];
    const bool atEnd = first == std::string::npos || i < first || i > last;
    if (c == '%' || c == '#' || c == '?' || c == ':' || (c == ' ' && atEnd)) {
      url += percentEncoded(static_cast<unsigned char>(c));
      ++i;
      continue;
    }
    size_t n = utf8CharLength(std::string_view(jar).substr(i));
    if (n == 0) {
      url += percentEncoded(static_cast<unsigned char>(c));
      ++i;
      continue;
    }
    url.append(jar, i, n);
    i += n;
  }
  return url;
}
