#include "documents/text_encoding.h"

#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

#include "base/utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Returns piece behind the bytes that wait from the piece before, joined in joined when any do.
std::string_view afterWaiting(std::string& waiting, std::string_view piece, std::string& joined) {
  if (waiting.empty()) return piece;
  joined = std::move(waiting);
  joined.append(piece);
  waiting.clear();
  return joined;
}

void appendRepaired(std::string_view bytes, std::string& out) {
  while (!bytes.empty()) {
    // Runs of valid characters go over whole.
    const size_t valid = validUtf8Length(bytes);
    out.append(bytes.substr(0, valid));
    bytes.remove_prefix(valid);
    if (bytes.empty()) break;
    appendUtf8(out, kReplacement);
    bytes.remove_prefix(1);
  }
}

// Returns where the encoding an XML declaration at the start of bytes names stands: its offset
// and length, inside the quotes; none when it names none.
std::optional<std::pair<size_t, size_t>> declaredEncodingAt(std::string_view bytes) {
  const size_t start = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  if (bytes.substr(start, 5) != "<?xml") return std::nullopt;
  const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  const size_t at = declaration.find("encoding", start);
  if (at == std::string_view::npos) return std::nullopt;
  const size_t open = declaration.find_first_of("\"'", at);
  if (open == std::string_view::npos) return std::nullopt;
  const size_t close = declaration.find(declaration[open], open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return std::pair{open + 1, close - open - 1};
}

}  // namespace

Utf16Order utf16Order(std::string_view head) {
  if (head.starts_with("\xFF\xFE")) return Utf16Order::kLittleEndian;
  if (head.starts_with("\xFE\xFF")) return Utf16Order::kBigEndian;
  // No UTF-8 or single-byte text starts with a NUL byte beside "<".
  if (head.starts_with(std::string_view("<\0", 2))) return Utf16Order::kLittleEndian;
  if (head.starts_with(std::string_view("\0<", 2))) return Utf16Order::kBigEndian;
  return Utf16Order::kNone;
}

std::string utf16ToUtf8(std::string_view bytes, Utf16Order order) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  Utf16Decoder decoder(order);
  decoder.feed(bytes, out);
  decoder.finish(out);
  return out;
}

void Utf16Decoder::feed(std::string_view piece, std::string& out) {
  std::string joined;
  piece = afterWaiting(waiting_, piece, joined);
  const bool little = order_ == Utf16Order::kLittleEndian;
  const auto unit = [&](size_t at) {
    const auto a = static_cast<unsigned char>(piece[at]);
    const auto b = static_cast<unsigned char>(piece[at + 1]);
    return static_cast<char32_t>(little ? a | (b << 8) : (a << 8) | b);
  };
  size_t at = 0;
  if (!started_ && piece.size() >= 2) {
    started_ = true;
    if (unit(0) == 0xFEFF) at = 2;
  }
  while (at + 1 < piece.size()) {
    char32_t c = unit(at);
    if (c >= 0xD800 && c <= 0xDBFF) {
      // The low half may be in the next piece.
      if (at + 3 >= piece.size()) break;
      const char32_t low = unit(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      }
    }
    at += 2;
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    appendUtf8(out, c);
  }
  waiting_.assign(piece.substr(at));
}

void Utf16Decoder::finish(std::string& out) {
  // What waits is a high surrogate, an odd byte, or both: nothing can complete them now.
  for (size_t unit = 0; unit < (waiting_.size() + 1) / 2; ++unit) appendUtf8(out, kReplacement);
  waiting_.clear();
}

std::optional<std::string> utf16MarkupAsUtf8(std::string_view bytes) {
  const Utf16Order order = utf16Order(bytes);
  if (order == Utf16Order::kNone) return std::nullopt;
  std::string text = utf16ToUtf8(bytes, order);
  // The declaration would send the parser back to UTF-16.
  if (const std::optional<std::pair<size_t, size_t>> named = declaredEncodingAt(text))
    text.replace(named->first, named->second, "UTF-8");
  return text;
}

std::string repairedUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  appendRepaired(bytes, out);
  return out;
}

void Utf8Repair::feed(std::string_view piece, std::string& out) {
  std::string joined;
  piece = afterWaiting(waiting_, piece, joined);
  // A character cut at the end waits: the last lead byte and fewer continuations than it needs.
  size_t keep = 0;
  for (size_t back = 1; back <= 3 && back <= piece.size(); ++back) {
    const auto lead = static_cast<unsigned char>(piece[piece.size() - back]);
    if ((lead & 0xC0) == 0x80) continue;
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length > back) keep = back;
    break;
  }
  appendRepaired(piece.substr(0, piece.size() - keep), out);
  waiting_.assign(piece.substr(piece.size() - keep));
}

void Utf8Repair::finish(std::string& out) {
  appendRepaired(waiting_, out);
  waiting_.clear();
}

namespace {

class Utf8Decoder : public TextDecoder {
 public:
  void feed(std::string_view piece, std::string& out) override {
    if (!started_) {
      // The first three bytes tell whether the text starts with a byte order mark.
      const size_t take = std::min(3 - head_.size(), piece.size());
      head_.append(piece.substr(0, take));
      piece.remove_prefix(take);
      if (head_.size() < 3) return;
      start(out);
    }
    repair_.feed(piece, out);
  }
  void finish(std::string& out) override {
    if (!started_) start(out);
    repair_.finish(out);
  }

 private:
  void start(std::string& out) {
    started_ = true;
    if (head_ != "\xEF\xBB\xBF") repair_.feed(head_, out);
  }
  Utf8Repair repair_;
  bool started_ = false;
  std::string head_;
};

class Utf16TextDecoder : public TextDecoder {
 public:
  explicit Utf16TextDecoder(Utf16Order order) : decoder_(order) {}
  void feed(std::string_view piece, std::string& out) override { decoder_.feed(piece, out); }
  void finish(std::string& out) override { decoder_.finish(out); }

 private:
  Utf16Decoder decoder_;
};

class IconvDecoder : public TextDecoder {
 public:
  explicit IconvDecoder(iconv_t converter) : converter_(converter) {}
  ~IconvDecoder() override { iconv_close(converter_); }
  IconvDecoder(const IconvDecoder&) = delete;
  IconvDecoder& operator=(const IconvDecoder&) = delete;

  void feed(std::string_view piece, std::string& out) override {
    std::string joined;
    convert(afterWaiting(waiting_, piece, joined), out, false);
  }
  void finish(std::string& out) override {
    const std::string rest = std::move(waiting_);
    waiting_.clear();
    convert(rest, out, true);
    // A stateful encoding may owe the bytes that end its state.
    char buffer[64];
    char* to = buffer;
    size_t room = sizeof buffer;
    iconv(converter_, nullptr, nullptr, &to, &room);
    out.append(buffer, static_cast<size_t>(to - buffer));
  }

 private:
  // Converts bytes; a byte that is no character costs itself alone, a character cut at the end
  // waits unless last.
  void convert(std::string_view bytes, std::string& out, bool last) {
    char* from = const_cast<char*>(bytes.data());
    size_t left = bytes.size();
    char buffer[16384];
    while (left > 0) {
      char* to = buffer;
      size_t room = sizeof buffer;
      const size_t result = iconv(converter_, &from, &left, &to, &room);
      const int error = errno;
      out.append(buffer, static_cast<size_t>(to - buffer));
      if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
      if (error == EINVAL && !last) {
        waiting_.assign(from, left);
        return;
      }
      appendUtf8(out, kReplacement);
      ++from;
      --left;
    }
  }

  iconv_t converter_;
  std::string waiting_;
};

}  // namespace

std::unique_ptr<TextDecoder> textDecoder(const std::string& encoding) {
  const char* name = encoding.c_str();
  if (strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0)
    return std::make_unique<Utf8Decoder>();
  if (strcasecmp(name, "UTF-16LE") == 0)
    return std::make_unique<Utf16TextDecoder>(Utf16Order::kLittleEndian);
  if (strcasecmp(name, "UTF-16BE") == 0)
    return std::make_unique<Utf16TextDecoder>(Utf16Order::kBigEndian);
  const iconv_t converter = iconv_open("UTF-8", name);
  if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return std::make_unique<IconvDecoder>(converter);
}

GuessedEncoding guessEncoding(std::string_view bytes) {
  long good = 0, bad = 0, high = 0, lower = 0, dos = 0;
  for (size_t at = 0; at < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[at]);
    if (c >= 0xC0) lower += c >= 0xE0 ? -1 : 1;
    if (c >= 0x80) ++high;
    if (c >= 0xA0 && c < 0xB0) ++dos;
    const size_t n = utf8CharLength(bytes.substr(at));
    if (n == 0) {
      ++bad;
      ++at;
    } else {
      if (n > 1) ++good;
      at += n;
    }
  }
  if (high == 0 || (good > 0 && bad * 16 <= good)) return GuessedEncoding::kUtf8;
  if (dos * 4 > high) return GuessedEncoding::kCp866;
  return lower > 1 ? GuessedEncoding::kKoi8r : GuessedEncoding::kWindows1251;
}

const char* encodingName(GuessedEncoding encoding) {
  switch (encoding) {
    case GuessedEncoding::kUtf8:
      return "UTF-8";
    case GuessedEncoding::kWindows1251:
      return "windows-1251";
    case GuessedEncoding::kKoi8r:
      return "KOI8-R";
    case GuessedEncoding::kCp866:
      return "IBM866";
  }
  return "UTF-8";
}

std::string declaredXmlEncoding(std::string_view bytes) {
  const std::optional<std::pair<size_t, size_t>> named = declaredEncodingAt(bytes);
  return named ? std::string(bytes.substr(named->first, named->second)) : std::string();
}

std::optional<std::string> repairedXml(std::string_view bytes) {
  std::string named = declaredXmlEncoding(bytes);
  for (char& c : named) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!named.empty() && named != "utf-8" && named != "utf8") return std::nullopt;
  if (named.empty() && guessEncoding(bytes) != GuessedEncoding::kUtf8) return std::nullopt;
  if (isUtf8(bytes)) return std::nullopt;
  return repairedUtf8(bytes);
}
