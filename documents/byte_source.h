#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// A document's bytes, handed out in pieces as they are read or inflated, so that a reader
// never needs a large member whole in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to size next bytes to out and returns how many; 0 only at the end. Throws
  // DocumentFault when the bytes cannot be had (a damaged member, one past the limits).
  virtual size_t read(char* out, size_t size) = 0;
};

// Bytes already in memory, which must outlive it.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  size_t read(char* out, size_t size) override {
    const size_t n = size < bytes_.size() ? size : bytes_.size();
    std::memcpy(out, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
};
