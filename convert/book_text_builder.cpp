#include "book_text_builder.h"

#include <optional>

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

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Returns true when a two-byte character of U+00C0..U+07FF starts at p, Cyrillic among them:
// never whitespace, never dropped.
bool isPlainPair(const char* p, const char* end) {
  const auto lead = static_cast<unsigned char>(*p);
  return lead >= 0xC3 && lead <= 0xDF && end - p >= 2 && isContinuation(p[1]);
}

bool isPlainAscii(char byte) { return byte > 0x20 && byte < 0x7F; }

// Where a run's bytes go in Windows-1251 while every character so far fits the code page.
struct Windows1251Run {
  char* out;
  long capitals = 0;  // capital Cyrillic letters less the small ones
  bool fits = true;
  void ascii(char c) { *out++ = c; }
  void byte(int byte) {
    if (byte < 0) {
      fits = false;
      return;
    }
    // Bytes 0xC0..0xDF are the capital letters А..Я, 0xE0..0xFF the small ones.
    if (byte >= 0xC0) capitals += byte < 0xE0 ? 1 : -1;
    *out++ = static_cast<char>(byte);
  }
};

// Once a character has not fit, the run is only measured.
struct NoRun {
  void ascii(char) {}
  void byte(int) {}
};

// Returns the end of the run of characters at p that go to the line as they are: no broken
// sequence, no dropped character, and no whitespace but single spaces between such characters.
// The run is copied whole; its characters go to run in Windows-1251 on the way.
template <class Run>
const char* visibleRun(const char* p, const char* end, Run& run) {
  const char* const start = p;
  while (p < end) {
    const auto lead = static_cast<unsigned char>(*p);
    if (isPlainAscii(*p)) {
      run.ascii(*p);
      ++p;
    } else if (isPlainPair(p, end)) {
      const auto c =
          static_cast<char32_t>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(p[1]) & 0x3F));
      run.byte(windows1251Byte(c));
      p += 2;
    } else if (lead == ' ') {
      if (p == start || end - p < 2 || !(isPlainAscii(p[1]) || isPlainPair(p + 1, end))) return p;
      run.ascii(' ');
      ++p;
    } else if (lead >= 0x80) {
      size_t length;
      const char32_t c = decodeUtf8(std::string_view(p, end - p), length);
      if ((c == 0xFFFD && length == 1) || isSpace(c) || isDropped(c)) return p;
      run.byte(windows1251Byte(c));
      p += length;
    } else {
      return p;
    }
  }
  return p;
}

// Appends text in Windows-1251 to out and returns the count of capital Cyrillic letters less
// the small ones; nullopt, out as it was, when a character does not fit.
std::optional<long> appendWindows1251(std::string_view text, std::string& out) {
  const size_t size = out.size();
  out.resize(size + text.size());
  char* o = out.data() + size;
  // Locals only in the loop: a store through char* may alias anything else.
  long balance = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const auto lead = static_cast<unsigned char>(*p);
    if (lead < 0x80) {
      *o++ = static_cast<char>(lead);
      ++p;
      continue;
    }
    size_t length = 2;
    char32_t c;
    if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && isContinuation(p[1])) {
      c = static_cast<char32_t>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(p[1]) & 0x3F));
    } else {
      c = decodeUtf8(std::string_view(p, static_cast<size_t>(end - p)), length);
    }
    // A broken sequence has no byte of its own.
    const int byte = c == 0xFFFD && length == 1 ? -1 : windows1251Byte(c);
    if (byte < 0) {
      out.resize(size);
      return std::nullopt;
    }
    // Bytes 0xC0..0xDF are the capital letters А..Я, 0xE0..0xFF the small ones.
    if (byte >= 0xC0) balance += byte < 0xE0 ? 1 : -1;
    *o++ = static_cast<char>(byte);
    p += length;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return balance;
}

}  // namespace

void BookTextBuilder::text(std::string_view utf8) {
  if (fits_ && run1251_.size() < utf8.size()) run1251_.resize(utf8.size());
  const char* const end = utf8.data() + utf8.size();
  for (const char* p = utf8.data(); p < end;) {
    const char* const start = p;
    Windows1251Run run{run1251_.data()};
    if (fits_) {
      p = visibleRun(p, end, run);
    } else {
      NoRun measured;
      p = visibleRun(p, end, measured);
    }
    if (p != start) {
      beginVisible();
      line_.append(start, static_cast<size_t>(p - start));
      if (!run.fits) {
        noLongerFits();
      } else if (fits_) {
        line1251_.append(run1251_.data(), static_cast<size_t>(run.out - run1251_.data()));
        capitals_ += run.capitals;
      }
      continue;
    }
    size_t length = 1;
    const auto first = static_cast<unsigned char>(*p);
    const char32_t c = first < 0x80 ? first : decodeUtf8(std::string_view(p, end - p), length);
    p += length;
    if (isSpace(c)) {
      space_ = !line_.empty() || image_;
      continue;
    }
    if (isDropped(c)) continue;
    // A broken sequence, the one visible character a run leaves out, shows as U+FFFD, which
    // Windows-1251 has not.
    beginVisible();
    appendUtf8(line_, c);
    noLongerFits();
  }
}

void BookTextBuilder::beginVisible() {
  if (image_) {
    // The image stood inside a line after all: it gives its alt text there.
    image_ = false;
    line_ = imageAlt_;
    line1251_.clear();
    append1251(imageAlt_);
  }
  if (space_ && !line_.empty()) {
    line_ += ' ';
    if (fits_) line1251_ += ' ';
  }
  space_ = false;
  hasText_ = true;
}

void BookTextBuilder::append1251(std::string_view utf8) {
  if (!fits_) return;
  if (const std::optional<long> capitals = appendWindows1251(utf8, line1251_)) {
    capitals_ += *capitals;
  } else {
    noLongerFits();
  }
}

void BookTextBuilder::noLongerFits() {
  fits_ = false;
  main_.bytes1251 = std::string();
  notes_.bytes1251 = std::string();
  line1251_ = std::string();
  run1251_ = std::string();
}

void BookTextBuilder::endLine() {
  if (image_ && line_.empty()) {
    line_ = kImage;
    line1251_.clear();
    append1251(kImage);
  }
  image_ = false;
  writeLine();
}

void BookTextBuilder::writeLine() {
  space_ = false;
  if (line_.empty()) return;
  Stream& out = stream();
  if (out.blank && !out.bytes.empty()) {
    out.bytes += "\r\n";
    if (fits_) out.bytes1251 += "\r\n";
  }
  if (out.bytes.empty()) out.leadingBlank = out.blank;
  out.blank = false;
  if (titleDepth_ > 0 && !inNotes_) {
    if (!titleOpen_) {
      titles_.push_back({out.bytes.size(), out.bytes1251.size(), line_});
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
  if (fits_) {
    out.bytes1251 += line1251_;
    out.bytes1251 += "\r\n";
    line1251_.clear();
  }
}

std::pair<size_t, size_t> BookTextBuilder::appendStream(Stream& to, Stream& part, bool fits) {
  if (part.bytes.empty()) {
    to.blank = to.blank || part.blank;
    return {};
  }
  if ((to.blank || part.leadingBlank) && !to.bytes.empty()) {
    to.bytes += "\r\n";
    if (fits) to.bytes1251 += "\r\n";
  }
  if (to.bytes.empty()) to.leadingBlank = to.blank || part.leadingBlank;
  const std::pair<size_t, size_t> start{to.bytes.size(), to.bytes1251.size()};
  to.bytes += part.bytes;
  if (fits) to.bytes1251 += part.bytes1251;
  to.blank = part.blank;
  return start;
}

void BookTextBuilder::append(BookTextBuilder&& part) {
  endLine();
  part.endLine();
  if (!part.fits_ && fits_) noLongerFits();
  const auto [offset, offset1251] = appendStream(main_, part.main_, fits_);
  appendStream(notes_, part.notes_, fits_);
  for (Title& title : part.titles_)
    titles_.push_back(
        {offset + title.offset, offset1251 + title.offset1251, std::move(title.text)});
  capitals_ += part.capitals_;
  hasText_ = hasText_ || part.hasText_;
}

void BookTextBuilder::appendNotes(BookTextBuilder&& part) {
  endLine();
  part.endLine();
  if (!part.fits_ && fits_) noLongerFits();
  appendStream(notes_, part.main_, fits_);
  appendStream(notes_, part.notes_, fits_);
  capitals_ += part.capitals_;
  hasText_ = hasText_ || part.hasText_;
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
    if (fits_) {
      if (!main_.bytes1251.empty()) main_.bytes1251 += "\r\n";
      main_.bytes1251 += notes_.bytes1251;
      notes_.bytes1251.clear();
    }
  }
  BookText book;
  // The reader's guess counts capital against small Cyrillic letters: a text mostly in capitals
  // reads as KOI8-R, so such a text stays UTF-8.
  book.windows1251 = fits_ && capitals_ <= 0;
  book.text = std::move(book.windows1251 ? main_.bytes1251 : main_.bytes);
  main_.bytes = std::string();
  main_.bytes1251 = std::string();
  for (const Title& title : titles_) {
    book.contents += std::to_string(book.windows1251 ? title.offset1251 : title.offset) + " ";
    // A title's lines are the book's own, so it fits the code page whenever the book does.
    if (book.windows1251) {
      appendWindows1251(title.text, book.contents);
    } else {
      book.contents += title.text;
    }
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
  std::string shown = "[";
  shown += bare;
  shown += ']';
  return shown;
}
