#include "package/jar_writer.h"

#include <cerrno>
#include <cstring>

#include "fs/run_error.h"
#include "fs/safe_file.h"

namespace {

constexpr size_t kBufferSize = 1 << 18;
// How much of the archive may wait in the page cache before its writeback is started: the disk
// then writes while the rest is made, and the final flush finds little left to do.
constexpr uint64_t kWritebackStep = 4 << 20;
constexpr uint64_t kMax32 = 0xFFFFFFFFu;
constexpr uint64_t kMax16 = 0xFFFFu;

void put16(std::vector<char>& out, uint64_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::vector<char>& out, uint64_t v) {
  put16(out, v & 0xFFFF);
  put16(out, (v >> 16) & 0xFFFF);
}
void put64(std::vector<char>& out, uint64_t v) {
  put32(out, v & kMax32);
  put32(out, v >> 32);
}

// Version 2.0 is enough to read deflate; stored data needs 1.0.
uint16_t versionNeeded(uint8_t method) { return method == 0 ? 10 : 20; }

RunError tooLarge(const std::filesystem::path& path) {
  return fileError("ArchiveError", "Слишком большой архив", path, EFBIG);
}

}  // namespace

JarWriter::JarWriter(OutFile* out, std::filesystem::path path) : out_(out), path_(std::move(path)) {
  buffer_.reserve(2 * kBufferSize);
}

void JarWriter::add(std::string_view name, const EntryInfo& info, const char* data, size_t n) {
  if (offset_ + buffer_.size() > kMax32 || n > kMax32 || info.size > kMax32 || name.size() > kMax16)
    throw tooLarge(path_);
  if (info.mtime != lastTime_) {
    // Local time, as DOS time always is; one conversion serves every entry of the same second.
    struct tm t {};
    localtime_r(&info.mtime, &t);
    int year = t.tm_year < 80 ? 0 : t.tm_year - 80;
    lastDosTime_ = static_cast<uint32_t>(year << 25 | (t.tm_mon + 1) << 21 | t.tm_mday << 16 |
                                         t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    lastTime_ = info.mtime;
  }
  Record r{info.crc,
           static_cast<uint32_t>(n),
           static_cast<uint32_t>(info.size),
           static_cast<uint32_t>(offset_ + buffer_.size()),
           lastDosTime_,
           info.externalAttributes,
           static_cast<uint8_t>(info.method),
           info.host};
  put32(buffer_, 0x04034b50);
  putCommon(r, name);
  put16(buffer_, 0);  // extra field
  put(name.data(), name.size());
  put(data, n);
  records_.push_back(r);
}

void JarWriter::finish(const std::function<std::string_view(size_t)>& nameOf) {
  uint64_t start = offset_ + buffer_.size();
  for (size_t i = 0; i < records_.size(); ++i) {
    const Record& r = records_[i];
    std::string_view name = nameOf(i);
    put32(buffer_, 0x02014b50);
    put16(buffer_, uint16_t{r.host} << 8 | 63);
    putCommon(r, name);
    put16(buffer_, 0);  // extra field
    put16(buffer_, 0);  // comment
    put16(buffer_, 0);  // disk
    put16(buffer_, 0);  // internal attributes
    put32(buffer_, r.externalAttributes);
    put32(buffer_, r.offset);
    put(name.data(), name.size());
  }
  uint64_t end = offset_ + buffer_.size();
  uint64_t size = end - start;
  if (end > kMax32) throw tooLarge(path_);
  uint64_t count = records_.size();
  if (count >= kMax16) {
    // More entries than the classic end record can count: the ZIP64 end records carry them.
    put32(buffer_, 0x06064b50);
    put64(buffer_, 44);
    put16(buffer_, 3 << 8 | 45);
    put16(buffer_, 45);
    put32(buffer_, 0);
    put32(buffer_, 0);
    put64(buffer_, count);
    put64(buffer_, count);
    put64(buffer_, size);
    put64(buffer_, start);
    put32(buffer_, 0x07064b50);
    put32(buffer_, 0);
    put64(buffer_, end);
    put32(buffer_, 1);
  }
  put32(buffer_, 0x06054b50);
  put16(buffer_, 0);
  put16(buffer_, 0);
  put16(buffer_, count >= kMax16 ? kMax16 : count);
  put16(buffer_, count >= kMax16 ? kMax16 : count);
  put32(buffer_, size);
  put32(buffer_, start);
  put16(buffer_, 0);  // comment
  flush();
  // The rest of the writeback starts now, while the run writes the descriptor.
  if (offset_ > startedTo_) startWriteback();
}

// Puts the fields the local header and the central record share, from the version needed on.
void JarWriter::putCommon(const Record& r, std::string_view name) {
  put16(buffer_, versionNeeded(r.method));
  put16(buffer_, 0);  // no flags: the sizes and CRC stand here, not after the data
  put16(buffer_, r.method);
  put32(buffer_, r.dosTime);
  put32(buffer_, r.crc);
  put32(buffer_, r.compressedSize);
  put32(buffer_, r.size);
  put16(buffer_, name.size());
}

void JarWriter::put(const void* data, size_t n) {
  const char* bytes = static_cast<const char*>(data);
  buffer_.insert(buffer_.end(), bytes, bytes + n);
  if (buffer_.size() >= kBufferSize) flush();
}

void JarWriter::flush() {
  if (out_ != nullptr) {
    try {
      out_->write(buffer_.data(), buffer_.size());
    } catch (const RunError& e) {
      throw fileError("ArchiveError", "Не удалось записать архив", path_, e.code());
    }
  }
  offset_ += buffer_.size();
  buffer_.clear();
  if (offset_ - startedTo_ >= kWritebackStep) startWriteback();
}

void JarWriter::startWriteback() {
  if (out_ != nullptr)
    out_->startWriteback(static_cast<off_t>(startedTo_), static_cast<off_t>(offset_ - startedTo_));
  startedTo_ = offset_;
}
