#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "fs/safe_file.h"

// The text of a book cut into volumes, handed out a range at a time, so that a source file is
// never held whole: a volume is planned from a window of it and made from its range alone.
class VolumeText {
 public:
  virtual ~VolumeText() = default;
  // Returns the text's length in bytes.
  virtual size_t size() const = 0;
  // Returns text[from, to), to at most size(), valid until the next call. Throws RunError.
  virtual std::string_view range(size_t from, size_t to) = 0;
};

// Text in memory already, a document's.
class TextInMemory : public VolumeText {
 public:
  explicit TextInMemory(std::string_view text) : text_(text) {}
  size_t size() const override { return text_.size(); }
  std::string_view range(size_t from, size_t to) override { return text_.substr(from, to - from); }

 private:
  std::string_view text_;
};

// The bytes of the open source, the in.size() it had when it was opened, read a range at a time
// into a buffer of its own. A range that lies in the one read last is not read again. Throws
// RunError when the source cannot be read, or has shrunk or grown since it was opened.
class TextInSource : public VolumeText {
 public:
  explicit TextInSource(const InFile& in) : in_(in) {}
  size_t size() const override { return static_cast<size_t>(in_.size()); }
  std::string_view range(size_t from, size_t to) override;

 private:
  const InFile& in_;
  std::string held_;     // the bytes read last
  size_t heldFrom_ = 0;  // where they begin in the source
};
