#include "documents/html_encoding.h"

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace {

// The start of the document where its byte order mark, declaration or meta charset count.
constexpr size_t kHeadBytes = 4 * 1024;
// The start of the document the encoding is guessed by when it names none.
constexpr size_t kGuessBytes = 1024 * 1024;

// Reads source on until head holds size bytes, fewer only at its end.
void readHead(ByteSource& source, std::string& head, size_t size) {
  while (head.size() < size) {
    const size_t had = head.size();
    head.resize(size);
    const size_t n = source.read(head.data() + had, size - had);
    head.resize(had + n);
    if (n == 0) return;
  }
}

// Returns the name after "=" at from in text, spaces and quotes aside; empty when none.
std::string nameAfter(std::string_view text, size_t from) {
  const auto skip = [&](std::string_view these) {
    while (from < text.size() && these.find(text[from]) != std::string_view::npos) ++from;
  };
  skip(" \t\r\n");
  if (from >= text.size() || text[from] != '=') return {};
  ++from;
  skip(" \t\r\n\"'");
  const size_t start = from;
  while (from < text.size() &&
         (std::isalnum(static_cast<unsigned char>(text[from])) ||
          std::string_view("-_.:").find(text[from]) != std::string_view::npos))
    ++from;
  return std::string(text.substr(start, from - start));
}

// Returns the encoding the XML declaration at the start of head names; empty when none.
std::string declaredEncoding(std::string_view head) {
  if (!head.starts_with("<?xml")) return {};
  const std::string_view declaration = head.substr(0, head.find("?>"));
  const size_t at = declaration.find("encoding");
  return at == std::string_view::npos ? "" : nameAfter(declaration, at + 8);
}

// Returns the charset a meta element in head names, as charset=… or content="…; charset=…";
// empty when none does.
std::string metaCharset(std::string_view head) {
  std::string text(head);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (size_t at = text.find("<meta"); at != std::string::npos; at = text.find("<meta", at + 5)) {
    const std::string_view tag = std::string_view(text).substr(at, text.find('>', at) - at);
    const size_t charset = tag.find("charset");
    if (charset == std::string_view::npos) continue;
    std::string name = nameAfter(tag, charset + 7);
    if (!name.empty()) return name;
  }
  return {};
}

// Returns the encoding a document that names charset is read in, as browsers take the name: one
// that names it in ASCII is no UTF-16, and Latin-1 stands for Windows-1252.
std::string browserEncoding(std::string charset) {
  for (char& c : charset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (charset.starts_with("utf-16") || charset.starts_with("utf-32") || charset == "unicode")
    return "UTF-8";
  static const std::set<std::string_view> latin1 = {
      "ascii", "us-ascii", "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "l1", "cp819"};
  if (latin1.count(charset)) return "windows-1252";
  return charset;
}

}  // namespace

std::unique_ptr<TextDecoder> chooseHtmlDecoder(ByteSource& source, std::string& head) {
  readHead(source, head, kHeadBytes);
  switch (utf16Order(head)) {
    case Utf16Order::kLittleEndian:
      return textDecoder("UTF-16LE");
    case Utf16Order::kBigEndian:
      return textDecoder("UTF-16BE");
    case Utf16Order::kNone:
      break;
  }
  if (head.starts_with("\xEF\xBB\xBF")) return textDecoder("UTF-8");
  std::string named = declaredEncoding(head);
  if (named.empty()) named = metaCharset(head);
  // A name iconv does not know tells nothing.
  if (!named.empty())
    if (std::unique_ptr<TextDecoder> decoder = textDecoder(browserEncoding(named))) return decoder;
  readHead(source, head, kGuessBytes);
  std::unique_ptr<TextDecoder> decoder = textDecoder(encodingName(guessEncoding(head)));
  return decoder ? std::move(decoder) : textDecoder("UTF-8");
}
