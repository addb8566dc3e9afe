#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/ordered_ring.h"
#include "base/thread_pool.h"

struct libdeflate_compressor;

// libdeflate's 7 deflates text about twice as fast as zlib's 9, and still smaller: two cores
// pack a book in well under half zip -9's time. 10..12 shrink it by 5% more, at 3 to 5 times
// zlib's time, which two cores cannot make up; 12 is there for the smallest jar on request.
inline constexpr int kPackLevel = 7;
inline constexpr int kSmallestLevel = 12;

// One piece as raw deflate data, with what its archive entry records about it.
struct DeflatedPiece {
  const char* data = nullptr;  // the raw deflate stream, valid during the write call only
  size_t compressedSize = 0;
  size_t size = 0;   // bytes before compression
  uint32_t crc = 0;  // CRC-32 of the uncompressed bytes
  time_t mtime = 0;
  mode_t mode = 0;  // the file's type and permissions
};

// Returns the raw deflate stream of the bytes at libdeflate's level. Throws std::bad_alloc.
std::vector<char> deflateBytes(const char* bytes, size_t n, int level);

// Deflates pieces on the run's pool while the caller goes on making them, and hands each to
// the writer in the order they were added. The caller's own thread counts as one of the
// pool's: when too many pieces are in hand it writes the oldest, deflating one itself while
// that is not done. At most a fixed number of pieces per thread is held, so memory stays the
// same however long the book is.
class DeflatePool {
 public:
  // Called for each deflated piece in turn, on the caller's thread. What it throws ends the
  // pool, and finish() throws it again.
  using Writer = std::function<void(const DeflatedPiece&)>;

  // Deflates on up to threads of pool's threads, the caller's included, at level. The pool
  // must outlive this.
  DeflatePool(ThreadPool& pool, unsigned threads, int level, Writer writer);
  // Waits for the pieces being deflated; those not yet written are dropped.
  ~DeflatePool();
  DeflatePool(const DeflatePool&) = delete;
  DeflatePool& operator=(const DeflatePool&) = delete;

  // Copies n bytes in as the next piece. After a failure it drops them and returns false:
  // finish() reports it.
  bool add(const char* bytes, size_t n, mode_t mode, time_t mtime);
  // Returns once every piece added has been written, deflating on the caller's thread
  // meanwhile. Throws what the pool or the writer met (std::bad_alloc when libdeflate had no
  // memory), the first in the pieces' order.
  void finish();

 private:
  struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const;
  };
  using Compressor = std::unique_ptr<libdeflate_compressor, FreeCompressor>;

  struct Piece {
    std::vector<char> raw;
    std::vector<char> packed;
    DeflatedPiece deflated;
  };

  void deflate(Piece& piece);
  Compressor compressor();
  void writeAll();
  void writeNext();

  Writer writer_;
  int level_;
  std::mutex spareMutex_;
  std::vector<Compressor> spare_;  // compressors no thread is using, kept for the next piece
  std::exception_ptr failure_;
  OrderedRing<Piece> ring_;  // last: its threads use the rest
};

// Returns the CRC-32 of the bytes, as archive entries record it.
uint32_t crcOf(const char* bytes, size_t n);
