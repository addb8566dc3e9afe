#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The byte order of a text in UTF-16.
enum class Utf16Order { kNone, kLittleEndian, kBigEndian };

// Returns the byte order of a text that starts as head in UTF-16: by its byte order mark, or,
// for markup without one, by "<" as its first character. kNone for any other text.
Utf16Order utf16Order(std::string_view head);

// Returns bytes, UTF-16 in order, as UTF-8, a leading byte order mark dropped. An unpaired
// surrogate, or an odd last byte, gives U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, Utf16Order order);

// Decodes UTF-16 that arrives in pieces as utf16ToUtf8 decodes the whole: a character cut
// between two pieces, its byte or its surrogate pair, waits for the next.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(Utf16Order order) : order_(order) {}
  // Appends piece to out as UTF-8; a byte order mark that starts the text is dropped.
  void feed(std::string_view piece, std::string& out);
  // Appends what still waits: U+FFFD for an odd last byte, and for a surrogate never paired.
  void finish(std::string& out);

 private:
  Utf16Order order_;
  bool started_ = false;
  std::string waiting_;
};

// Returns an XML or HTML document in UTF-16 as UTF-8, its XML declaration, if any, naming
// UTF-8 instead; nullopt when the document is not UTF-16.
std::optional<std::string> utf16MarkupAsUtf8(std::string_view bytes);

// Returns bytes with each invalid UTF-8 sequence (a stray byte, an overlong form, a surrogate, a
// cut sequence) replaced by U+FFFD.
std::string repairedUtf8(std::string_view bytes);

// Repairs UTF-8 that arrives in pieces, as repairedUtf8 does the whole: a character cut between
// two pieces is kept whole.
class Utf8Repair {
 public:
  // Appends piece to out, repaired; a character cut at its end waits for the next piece.
  void feed(std::string_view piece, std::string& out);
  // Appends what still waits: U+FFFD for a character that was never completed.
  void finish(std::string& out);

 private:
  std::string waiting_;
};

// Turns a text in some encoding, arriving in pieces, into UTF-8.
class TextDecoder {
 public:
  virtual ~TextDecoder() = default;
  // Appends piece to out as UTF-8; a character cut at its end waits for the next piece.
  virtual void feed(std::string_view piece, std::string& out) = 0;
  // Appends what still waits: U+FFFD for a character that was never completed.
  virtual void finish(std::string& out) = 0;
};

// Returns a decoder from encoding, named as iconv names it ("UTF-8", "UTF-16LE",
// "windows-1251"…): UTF-8 repaired as Utf8Repair does, UTF-16 as Utf16Decoder, any other by
// iconv(3), each byte that is no character in it becoming U+FFFD. A byte order mark that starts
// a UTF-8 or UTF-16 text is dropped. Null when iconv knows no such encoding.
std::unique_ptr<TextDecoder> textDecoder(const std::string& encoding);

// The encodings of a text that names none, as the reader on the phone tells them apart.
enum class GuessedEncoding { kUtf8, kWindows1251, kKoi8r, kCp866 };

// Returns the encoding of bytes by the reader's own guess: UTF-8 unless invalid sequences are
// more than rare (one in sixteen valid ones); else, by where the letters lie, CP866, KOI8-R or
// Windows-1251.
GuessedEncoding guessEncoding(std::string_view bytes);

// Returns the encoding's name as libxml2 and iconv know it: "UTF-8", "windows-1251"…
const char* encodingName(GuessedEncoding encoding);

// Returns the encoding an XML declaration at the start of bytes names; empty when none.
std::string declaredXmlEncoding(std::string_view bytes);

// Returns an XML document in UTF-8 (as declared, or as guessed when it names no encoding) with
// each invalid sequence replaced by U+FFFD, so that a stray byte costs itself alone; nullopt when
// it is in another encoding or has no invalid sequence.
std::optional<std::string> repairedXml(std::string_view bytes);
