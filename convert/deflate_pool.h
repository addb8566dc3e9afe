#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One file as raw deflate data, with what an archive entry records about it.
struct DeflatedFile {
  std::vector<char> data;  // the raw deflate stream; emptied once the archive has copied it
  uint64_t size = 0;       // bytes before compression
  uint64_t compressedSize = 0;
  uint32_t crc = 0;  // CRC-32 of the uncompressed bytes
  time_t mtime = 0;  // the file's modification time
  mode_t mode = 0;   // the file's type and permissions
};

// libdeflate's 7 deflates text about twice as fast as zlib's 9, and still smaller: two cores
// pack a book in well under half zip -9's time. 10..12 shrink it by 5% more, at 3 to 5 times
// zlib's time, which two cores cannot make up; 12 is there for the smallest jar on request.
inline constexpr int kPackLevel = 7;
inline constexpr int kSmallestLevel = 12;

// Returns the deflate stream, size and CRC of the bytes, compressed at level.
// Throws std::bad_alloc when libdeflate has no memory for its compressor.
DeflatedFile deflateBytes(const char* bytes, size_t n, int level = kPackLevel);

// Returns how many cores this process may run on: its affinity mask, so taskset counts.
unsigned availableCores();

// Deflates a list of files on worker threads, at most a bounded number of files ahead of the
// one the caller takes, so memory stays small however long the list is. The threads are joined
// when the pool is destroyed.
class DeflatePool {
 public:
  // Starts workers threads (at least one, at most one per file) on files, in list order,
  // deflating at level.
  DeflatePool(std::vector<std::string> files, unsigned workers, int level = kPackLevel);
  ~DeflatePool();
  DeflatePool(const DeflatePool&) = delete;
  DeflatePool& operator=(const DeflatePool&) = delete;

  // Returns file index once deflated, waiting for it; stays valid until the pool is destroyed.
  // Throws the RunError("ArchiveError") its worker met reading the file.
  const DeflatedFile& get(size_t index);
  // Returns the first error get() has thrown, or null.
  std::exception_ptr failure();
  // Frees the deflated bytes of file index; its sizes and CRC stay.
  void release(size_t index);

 private:
  struct Slot {
    bool done = false;
    DeflatedFile file;
    std::exception_ptr error;
  };

  void work();

  std::vector<std::string> files_;
  std::vector<Slot> slots_;
  int level_;
  size_t lead_;       // how far past the taken files the workers may go
  size_t next_ = 0;   // the first file no worker has claimed
  size_t taken_ = 0;  // files the caller has asked for, counted from the first
  bool stop_ = false;
  std::exception_ptr failure_;
  std::mutex mutex_;
  std::condition_variable claimable_;
  std::condition_variable finished_;
  std::vector<std::thread> threads_;
};
