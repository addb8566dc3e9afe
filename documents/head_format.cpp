#include "documents/head_format.h"

#include <algorithm>
#include <cctype>

#include "documents/text_encoding.h"
#include "fs/run_error.h"
#include "fs/safe_file.h"

namespace {

// Enough to see past a byte order mark, an XML declaration, comments and a doctype.
constexpr size_t kHeadBytes = 4096;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

uint32_t littleEndian32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

// Skips whitespace, comments and processing instructions (the XML declaration among them).
std::string_view pastProlog(std::string_view text) {
  for (;;) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
      text.remove_prefix(1);
    size_t end = std::string_view::npos;
    if (text.starts_with("<!--")) {
      end = text.find("-->");
      if (end != std::string_view::npos) end += 3;
    } else if (text.starts_with("<?")) {
      end = text.find("?>");
      if (end != std::string_view::npos) end += 2;
    } else {
      return text;
    }
    if (end == std::string_view::npos) return {};
    text.remove_prefix(end);
  }
}

bool isNameByte(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '-' || c == '_' ||
         c == '.';
}

// Returns the element name at "<name", without a namespace prefix.
std::string_view rootName(std::string_view text) {
  if (!text.starts_with("<")) return {};
  size_t end = 1;
  while (end < text.size() && isNameByte(text[end])) ++end;
  std::string_view name = text.substr(1, end - 1);
  const size_t colon = name.rfind(':');
  if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
  return name;
}

}  // namespace

bool isDocument(const InFile& source) {
  const std::string head = headOf(source);
  if (std::string refused = nonTextFormat(head, source.size()); !refused.empty())
    throw notABook(source, refused);
  return looksLikeZip(head) || markupFormat(head) != DocumentFormat::kPlainText;
}

std::string headOf(const InFile& source) { return readUpTo(source, kHeadBytes); }

RunError notABook(const InFile& source, const std::string& format) {
  return RunError("FormatError", "Файл " + quotedPath(source.path()) + " — " + format +
                                     ", а не книга: Fobrent делает книги из текста, FB2, "
                                     "EPUB, HTML, DOCX и ODT");
}

std::string nonTextFormat(std::string_view head, int64_t size) {
  struct Magic {
    size_t at;
    std::string_view bytes;
    const char* name;
  };
  static const Magic kMagics[] = {
      {0, "%PDF-", "PDF"},
      {0, std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8),
       "документ Microsoft Office (DOC)"},
      {0, "{\\rtf", "RTF"},
      {60, "BOOKMOBI", "книга MOBI/AZW"},
      {60, "TEXtREAd", "книга PalmDOC"},
      {0, "AT&TFORM", "DjVu"},
      {0, std::string_view("\x89PNG\r\n\x1A\n", 8), "изображение PNG"},
      {0, "\xFF\xD8\xFF", "изображение JPEG"},
      {0, "GIF87a", "изображение GIF"},
      {0, "GIF89a", "изображение GIF"},
      {0, std::string_view("Rar!\x1A\x07", 6), "архив RAR"},
      {0, std::string_view("7z\xBC\xAF\x27\x1C", 6), "архив 7z"},
      {0, "\x1F\x8B", "архив gzip"},
      {0,
       std::string_view("\xFD"
                        "7zXZ\0",
                        6),
       "архив xz"},
      {0, "\x28\xB5\x2F\xFD", "архив zstd"},
      {257, "ustar", "архив tar"},
  };
  for (const Magic& magic : kMagics)
    if (head.size() >= magic.at && head.substr(magic.at).starts_with(magic.bytes))
      return magic.name;
  // "BZh" and "BM" begin words too: the rest of the header must agree.
  if (head.size() >= 10 && head.starts_with("BZh") && head[3] >= '1' && head[3] <= '9' &&
      head.substr(4).starts_with("1AY&SY"))
    return "архив bzip2";
  if (head.size() >= 14 && head.starts_with("BM") && littleEndian32(head, 2) == size &&
      littleEndian32(head, 6) == 0)
    return "изображение BMP";
  return {};
}

bool looksLikeZip(std::string_view head) {
  return head.starts_with(std::string_view("PK\3\4", 4)) ||
         head.starts_with(std::string_view("PK\5\6", 4));
}

DocumentFormat markupFormat(std::string_view head) {
  if (const Utf16Order order = utf16Order(head); order != Utf16Order::kNone) {
    // The head may end inside a character: only whole ones are looked at.
    const std::string decoded = utf16ToUtf8(head.substr(0, head.size() & ~size_t{1}), order);
    const DocumentFormat format = markupFormat(decoded);
    return format == DocumentFormat::kPlainText ? DocumentFormat::kUtf16Text : format;
  }
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  std::string_view text = pastProlog(head);
  if (startsWithNoCase(text, "<!doctype")) {
    if (startsWithNoCase(pastProlog(text.substr(9)), "html")) return DocumentFormat::kHtml;
    // The declaration names the root; its internal subset, entities and all, may hold '>'.
    if (pastProlog(text.substr(9)).starts_with("FictionBook")) return DocumentFormat::kFb2;
    const size_t end = text.find('>');
    if (end == std::string_view::npos) return DocumentFormat::kPlainText;
    text = pastProlog(text.substr(end + 1));
  }
  const std::string_view root = rootName(text);
  if (root == "FictionBook") return DocumentFormat::kFb2;
  std::string lower(root);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "html") return DocumentFormat::kHtml;
  return DocumentFormat::kPlainText;
}
