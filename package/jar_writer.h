#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What an archive entry records about its data besides the bytes themselves.
struct EntryInfo {
  uint16_t method = 8;  // 8: deflate, 0: stored
  uint32_t crc = 0;     // CRC-32 of the uncompressed bytes
  uint64_t size = 0;    // bytes before compression
  time_t mtime = 0;
  uint32_t externalAttributes = 0;  // for Unix: the file's mode in the upper 16 bits
  uint8_t host = 3;                 // the system that made the entry; 3: Unix
};

class OutFile;

// Writes a ZIP archive front to back onto a new file: each entry's local header and its
// already compressed data as they come, then the central directory. It keeps only 28 bytes an
// entry, so an archive of any length costs little memory; the names are asked for at the end.
// The disk's writeback is started every few MiB as the archive grows.
class JarWriter {
 public:
  // Writes to out, which stays the caller's; path names the archive in error messages. With no
  // out nothing is written: the archive is only measured.
  JarWriter(OutFile* out, std::filesystem::path path);

  // Appends an entry with the given name and compressed bytes. Throws RunError("ArchiveError").
  void add(std::string_view name, const EntryInfo& info, const char* data, size_t n);
  // Writes the central directory, entry i named by nameOf(i), and the end records, and flushes
  // everything to fd. Throws RunError("ArchiveError").
  void finish(const std::function<std::string_view(size_t)>& nameOf);
  // Makes room for n more entries' records at once, so a long archive never holds two copies.
  void reserve(size_t n) { records_.reserve(records_.size() + n); }
  // Returns the number of entries added so far.
  size_t entries() const { return records_.size(); }
  // Returns the archive's length so far: all of it once finished.
  uint64_t size() const { return offset_ + buffer_.size(); }

 private:
  struct Record {
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t size;
    uint32_t offset;
    uint32_t dosTime;  // date in the upper half, time in the lower
    uint32_t externalAttributes;
    uint8_t method;
    uint8_t host;
  };

  void putCommon(const Record& r, std::string_view name);
  void put(const void* data, size_t n);
  void flush();
  void startWriteback();

  OutFile* out_;
  std::filesystem::path path_;
  std::vector<char> buffer_;
  uint64_t offset_ = 0;
  uint64_t startedTo_ = 0;  // the archive's writeback has been started up to here
  std::vector<Record> records_;
  time_t lastTime_ = -1;
  uint32_t lastDosTime_ = 0;
};
