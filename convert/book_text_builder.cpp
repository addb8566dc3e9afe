#include "book_text_builder.h"

#include "utf8.h"
#include "windows1251.h"

namespace {

constexpr std::string_view kImage = "[рисунок]";
constexpr std::string_view kNotesHeading = "Примечания";

bool isSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Characters a reader would show as boxes or not at all: controls, soft hyphens, zero widths.
bool isDropped(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xAD || c == 0x200B ||
         c == 0x2060 || c == 0xFEFF;
}

// Returns true when the reader's guess takes these bytes for Windows-1251: it counts capital
// against small Cyrillic letters, and a text mostly in capitals reads as KOI8-R.
bool guessedAsWindows1251(std::string_view text) {
  long balance = 0;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    const char32_t c = decodeUtf8(text.substr(i), length);
    i += length;
    if (c >= 0x0410 && c < 0x0430) ++balance;
    if (c >= 0x0430 && c < 0x0450) --balance;
    if (c >= 0x80 && windows1251Byte(c) < 0) return false;
  }
  return balance <= 0;
}

// Returns text in Windows-1251, every offset in offsets (ascending, into text) moved with it.
std::string toWindows1251(std::string_view text, std::vector<size_t>& offsets) {
  std::string out;
  out.reserve(text.size());
  size_t next = 0;
  for (size_t i = 0; i < text.size();) {
    while (next < offsets.size() && offsets[next] == i) offsets[next++] = out.size();
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      out += text[i++];
      continue;
    }
    size_t length;
    const char32_t c = decodeUtf8(text.substr(i), length);
    out += static_cast<char>(windows1251Byte(c));
    i += length;
  }
  while (next < offsets.size()) offsets[next++] = out.size();
  return out;
}

}  // namespace

void BookTextBuilder::text(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const auto first = static_cast<unsigned char>(utf8[i]);
    size_t length = 1;
    // Most of a book is ASCII or two-byte Cyrillic: decoded only when it is not plain ASCII.
    const char32_t c = first < 0x80 ? first : decodeUtf8(utf8.substr(i), length);
    const size_t at = i;
    i += length;
    if (isSpace(c)) {
      space_ = !line_.empty() || image_;
      continue;
    }
    if (isDropped(c)) continue;
    if (image_) {
      // The image stood inside a line after all: it gives its alt text there.
      image_ = false;
      line_ = imageAlt_;
    }
    if (space_ && !line_.empty()) line_ += ' ';
    space_ = false;
    hasText_ = true;
    if (c == 0xFFFD && length == 1) {
      appendUtf8(line_, c);
    } else {
      line_.append(utf8.data() + at, length);
    }
  }
}

void BookTextBuilder::endLine() {
  if (image_ && line_.empty()) line_ = kImage;
  image_ = false;
  writeLine();
}

void BookTextBuilder::writeLine() {
  space_ = false;
  if (line_.empty()) return;
  Stream& out = stream();
  if (out.blank && !out.bytes.empty()) out.bytes += "\r\n";
  out.blank = false;
  if (titleDepth_ > 0 && !inNotes_) {
    if (!titleOpen_) {
      titles_.push_back({out.bytes.size(), line_});
      titleOpen_ = true;
    } else {
      std::string& title = titles_.back().text;
      const char last = title.back();
      title +=
          (last == '.' || last == '!' || last == '?' || last == ':' || last == ';') ? " " : ". ";
      title += line_;
    }
  }
  out.bytes += line_;
  out.bytes += "\r\n";
  line_.clear();
}

void BookTextBuilder::lineBreak() {
  if (lineEmpty()) {
    blankLine();
  } else {
    endLine();
  }
}

void BookTextBuilder::blankLine() {
  endLine();
  stream().blank = true;
}

void BookTextBuilder::beginTitle() {
  blankLine();
  if (titleDepth_++ == 0) titleOpen_ = false;
}

void BookTextBuilder::endTitle() {
  blankLine();
  if (titleDepth_ > 0) --titleDepth_;
}

void BookTextBuilder::tableRow(const std::vector<std::string>& cells) {
  endLine();
  for (const std::string& cell : cells) {
    const std::string text = normalised(cell);
    if (text.empty()) continue;
    if (!lineEmpty()) this->text(" | ");
    this->text(text);
  }
  endLine();
}

void BookTextBuilder::image(std::string_view alt) {
  if (!line_.empty() && !image_) {
    text(alt);
    return;
  }
  image_ = true;
  imageAlt_ = normalised(alt);
}

void BookTextBuilder::beginNotes() {
  endLine();
  inNotes_ = true;
}

void BookTextBuilder::endNotes() {
  endLine();
  inNotes_ = false;
}

BookText BookTextBuilder::finish() {
  endNotes();
  titleDepth_ = 0;
  if (!notes_.bytes.empty()) {
    beginTitle();
    text(kNotesHeading);
    endTitle();
    if (!main_.bytes.empty()) main_.bytes += "\r\n";
    main_.bytes += notes_.bytes;
    notes_.bytes.clear();
  }
  BookText book;
  book.windows1251 = guessedAsWindows1251(main_.bytes);
  std::vector<size_t> offsets;
  for (const Title& title : titles_) offsets.push_back(title.offset);
  if (book.windows1251) {
    book.text = toWindows1251(main_.bytes, offsets);
  } else {
    book.text = std::move(main_.bytes);
  }
  for (size_t i = 0; i < titles_.size(); ++i) {
    std::vector<size_t> none;
    book.contents += std::to_string(offsets[i]) + " ";
    book.contents += book.windows1251 ? toWindows1251(titles_[i].text, none) : titles_[i].text;
    book.contents += "\r\n";
  }
  return book;
}

std::string BookTextBuilder::normalised(std::string_view utf8) {
  BookTextBuilder scratch;
  scratch.text(utf8);
  return scratch.line_;
}

std::string noteMark(std::string_view label) {
  const std::string mark = BookTextBuilder::normalised(label);
  std::string_view bare = mark;
  while (!bare.empty() && (bare.front() == '[' || bare.front() == '(' || bare.front() == '{'))
    bare.remove_prefix(1);
  while (!bare.empty() && (bare.back() == ']' || bare.back() == ')' || bare.back() == '}'))
    bare.remove_suffix(1);
  return "[" + std::string(bare) + "]";
}
