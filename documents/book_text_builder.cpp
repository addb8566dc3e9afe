#include "documents/book_text_builder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/utf8.h"
#include "base/windows1251.h"
#include "documents/parse_ahead.h"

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

// Follows a run's characters while every character so far fits Windows-1251.
struct Windows1251Fit {
  long capitals = 0;  // capital Cyrillic letters less the small ones
  bool fits = true;
  void ascii(char) {}
  void byte(int byte) {
    if (byte < 0) {
      fits = false;
      return;
    }
    // Bytes 0xC0..0xDF are the capital letters А..Я, 0xE0..0xFF the small ones.
    if (byte >= 0xC0) capitals += byte < 0xE0 ? 1 : -1;
  }
};

// Once a character has not fit, the run is only measured.
struct NoRun {
  void ascii(char) {}
  void byte(int) {}
};

// Returns the end of the run of characters at p that go to the line as they are: no broken
// sequence, no dropped character, and no whitespace but single spaces between such characters.
// The run is copied whole; run follows its characters on the way.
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

// The Windows-1251 bytes of U+0400..U+047F, -1 where the code page has none.
const std::array<int16_t, 0x80> kCyrillic = [] {
  std::array<int16_t, 0x80> bytes{};
  for (char32_t c = 0x400; c < 0x480; ++c)
    bytes[c - 0x400] = static_cast<int16_t>(windows1251Byte(c));
  return bytes;
}();

// Writes text in Windows-1251 at out, which may be text's own bytes: no character is shorter
// in UTF-8. Returns the count of capital Cyrillic letters less the small ones and sets written;
// nullopt when a character does not fit.
std::optional<long> toWindows1251(std::string_view text, char* out, size_t& written) {
  char* o = out;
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
    int byte;
    if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && isContinuation(p[1])) {
      const auto c =
          static_cast<char32_t>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(p[1]) & 0x3F));
      // Most of a Russian book: U+0400..U+047F, looked up in a table of their own.
      byte = c >= 0x400 && c < 0x480 ? kCyrillic[c - 0x400] : windows1251Byte(c);
    } else {
      const char32_t c = decodeUtf8(std::string_view(p, static_cast<size_t>(end - p)), length);
      // A broken sequence has no byte of its own.
      byte = c == 0xFFFD && length == 1 ? -1 : windows1251Byte(c);
    }
    if (byte < 0) return std::nullopt;
    // Bytes 0xC0..0xDF are the capital letters А..Я, 0xE0..0xFF the small ones.
    if (byte >= 0xC0) balance += byte < 0xE0 ? 1 : -1;
    *o++ = static_cast<char>(byte);
    p += length;
  }
  written = static_cast<size_t>(o - out);
  return balance;
}

// Writes UTF-8 text, every character of which has its Windows-1251 byte, in that code page at
// out, which may be text's own bytes; returns the bytes written. The book's own pass: the
// letters of Russian and ASCII go by the shortest way.
size_t fittingToWindows1251(std::string_view text, char* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  auto* o = reinterpret_cast<unsigned char*>(out);
  while (p < end) {
    const unsigned lead = *p;
    if (lead < 0x80) {
      *o++ = static_cast<unsigned char>(lead);
      ++p;
    } else if ((lead & 0xFE) == 0xD0 && end - p >= 2) {
      // U+0400..U+047F: D0 or D1 and a continuation byte.
      *o++ = static_cast<unsigned char>(kCyrillic[((lead & 1) << 6) | (p[1] & 0x3F)]);
      p += 2;
    } else {
      size_t length;
      const char32_t c = decodeUtf8(
          std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p)), length);
      *o++ = static_cast<unsigned char>(windows1251Byte(c));
      p += length;
    }
  }
  return static_cast<size_t>(o - reinterpret_cast<unsigned char*>(out));
}

// Appends text in Windows-1251 to out; false, out as it was, when a character does not fit.
bool appendWindows1251(std::string_view text, std::string& out) {
  const size_t size = out.size();
  out.resize(size + text.size());
  size_t written = 0;
  const bool fits = toWindows1251(text, out.data() + size, written).has_value();
  out.resize(fits ? size + written : size);
  return fits;
}

// Returns the count of capital Cyrillic letters less the small ones of text in Windows-1251;
// nullopt when a character does not fit.
std::optional<long> windows1251Capitals(std::string_view text) {
  std::string scratch(text.size(), '\0');
  size_t written = 0;
  return toWindows1251(text, scratch.data(), written);
}

}  // namespace

void BookTextBuilder::text(std::string_view utf8) {
  const char* const end = utf8.data() + utf8.size();
  for (const char* p = utf8.data(); p < end;) {
    const char* const start = p;
    Windows1251Fit run;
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
        fits_ = false;
      } else if (fits_) {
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
    fits_ = false;
  }
}

void BookTextBuilder::beginVisible() {
  if (image_) {
    // The image stood inside a line after all: it gives its alt text there.
    image_ = false;
    line_ = imageAlt_;
    follow(imageAlt_);
  }
  if (space_ && !line_.empty()) line_ += ' ';
  space_ = false;
  hasText_ = true;
}

void BookTextBuilder::follow(std::string_view utf8) {
  if (!fits_) return;
  if (const std::optional<long> capitals = windows1251Capitals(utf8)) {
    capitals_ += *capitals;
  } else {
    fits_ = false;
  }
}

void BookTextBuilder::endLine() {
  if (image_ && line_.empty()) {
    line_ = kImage;
    follow(kImage);
  }
  image_ = false;
  writeLine();
}

void BookTextBuilder::writeLine() {
  space_ = false;
  if (line_.empty()) return;
  Stream& out = stream();
  if (out.blank && !out.bytes.empty()) out.bytes += "\r\n";
  if (out.bytes.empty()) out.leadingBlank = out.blank;
  out.blank = false;
  if (!inNotes_) placePendingTitles(out.bytes.size());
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

size_t BookTextBuilder::appendStream(Stream& to, Stream& part) {
  if (part.bytes.empty()) {
    to.blank = to.blank || part.blank;
    return to.bytes.size();
  }
  if ((to.blank || part.leadingBlank) && !to.bytes.empty()) to.bytes += "\r\n";
  if (to.bytes.empty()) to.leadingBlank = to.blank || part.leadingBlank;
  const size_t start = to.bytes.size();
  to.bytes += part.bytes;
  to.blank = part.blank;
  return start;
}

void BookTextBuilder::placePendingTitles(size_t offset) {
  for (std::string& title : pendingTitles_) givenTitles_.push_back({offset, std::move(title)});
  pendingTitles_.clear();
}

void BookTextBuilder::contentsTitle(std::string_view utf8) {
  std::string title = normalised(utf8);
  if (title.empty()) return;
  // A title of characters the code page has not keeps the whole book in UTF-8.
  if (fits_ && !windows1251Capitals(title)) fits_ = false;
  pendingTitles_.push_back(std::move(title));
}

void BookTextBuilder::append(BookTextBuilder&& part) {
  endLine();
  part.endLine();
  if (!part.fits_) fits_ = false;
  const size_t offset = appendStream(main_, part.main_);
  appendStream(notes_, part.notes_);
  for (Title& title : part.titles_)
    titles_.push_back({offset + title.offset, std::move(title.text)});
  // Titles waiting before the part stand at its first line; the part's own go with its lines.
  if (!part.main_.bytes.empty()) placePendingTitles(offset);
  for (Title& title : part.givenTitles_)
    givenTitles_.push_back({offset + title.offset, std::move(title.text)});
  for (std::string& title : part.pendingTitles_) pendingTitles_.push_back(std::move(title));
  capitals_ += part.capitals_;
  hasText_ = hasText_ || part.hasText_;
}

void BookTextBuilder::appendNotes(BookTextBuilder&& part) {
  endLine();
  part.endLine();
  if (!part.fits_) fits_ = false;
  appendStream(notes_, part.main_);
  appendStream(notes_, part.notes_);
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

BookText BookTextBuilder::finish(unsigned threads, ThreadPool* pool) {
  endNotes();
  titleDepth_ = 0;
  // Titles given after the last line point at the end of the text.
  placePendingTitles(main_.bytes.size());
  const size_t textTitles = titles_.size();
  if (!notes_.bytes.empty()) {
    beginTitle();
    text(kNotesHeading);
    endTitle();
    if (!main_.bytes.empty()) main_.bytes += "\r\n";
    main_.bytes += notes_.bytes;
    notes_.bytes = std::string();
  }
  if (!givenTitles_.empty()) {
    // The notes' heading, if any, follows the given titles.
    givenTitles_.insert(givenTitles_.end(), titles_.begin() + textTitles, titles_.end());
    titles_ = std::move(givenTitles_);
  }
  std::stable_sort(titles_.begin(), titles_.end(),
                   [](const Title& a, const Title& b) { return a.offset < b.offset; });
  BookText book;
  // The reader's guess counts capital against small Cyrillic letters: a text mostly in capitals
  // reads as KOI8-R, so such a text stays UTF-8.
  book.windows1251 = fits_ && capitals_ <= 0;
  if (book.windows1251) toWindows1251InPlace(threads, pool);
  book.text = std::move(main_.bytes);
  main_.bytes = std::string();
  for (const Title& title : titles_) {
    book.contents += std::to_string(title.offset) + " ";
    // A title's characters were followed as the text's were, so it fits whenever the book does.
    if (!book.windows1251 || !appendWindows1251(title.text, book.contents))
      book.contents += title.text;
    book.contents += "\r\n";
  }
  return book;
}

void BookTextBuilder::toWindows1251InPlace(unsigned threads, ThreadPool* pool) {
  std::string& text = main_.bytes;
  // Cut at line ends into a segment a thread, each turned where it stands and then moved down
  // behind the one before: a large book's pass runs on every core.
  constexpr size_t kSegmentBytes = size_t{1} << 20;
  const size_t count = std::max<size_t>(1, std::min<size_t>(threads, text.size() / kSegmentBytes));
  std::vector<size_t> starts{0};
  for (size_t k = 1; k < count; ++k) {
    const size_t line = text.find('\n', std::max(starts.back(), k * text.size() / count));
    if (line == std::string::npos) break;
    starts.push_back(line + 1);
  }
  starts.push_back(text.size());
  // The titles of each segment, found before any offset changes: each title's offset is first
  // its place in its segment's converted bytes.
  std::vector<size_t> firstTitle;
  for (size_t start : starts)
    firstTitle.push_back(static_cast<size_t>(
        std::lower_bound(titles_.begin(), titles_.end(), start,
                         [](const Title& title, size_t at) { return title.offset < at; }) -
        titles_.begin()));
  const auto convert = [&](size_t k) {
    size_t read = starts[k], written = 0;
    const auto convertUpTo = [&](size_t end) {
      written += fittingToWindows1251(std::string_view(text).substr(read, end - read),
                                      text.data() + starts[k] + written);
      read = end;
    };
    for (size_t i = firstTitle[k]; i < firstTitle[k + 1]; ++i) {
      convertUpTo(titles_[i].offset);
      titles_[i].offset = written;
    }
    convertUpTo(starts[k + 1]);
    return written;
  };
  const size_t segments = starts.size() - 1;
  ParseAhead<size_t> ahead(segments, pool, threads, convert);
  size_t written = 0;
  for (size_t k = 0; k < segments; ++k) {
    // The segment is moved below where the next one, maybe still being turned, starts.
    const size_t bytes = ahead.next();
    std::memmove(text.data() + written, text.data() + starts[k], bytes);
    for (size_t i = firstTitle[k]; i < firstTitle[k + 1]; ++i) titles_[i].offset += written;
    written += bytes;
  }
  text.resize(written);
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
