#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

// Returns how many cores this process may run on: its affinity mask, so taskset counts.
unsigned availableCores();

// Deflates pieces on worker threads while the caller goes on making them, and hands each to
// the writer in the order they were added. The caller's own thread counts as one of threads:
// when too many pieces are in hand it deflates one itself instead of waiting. At most a fixed
// number of pieces per thread is held, so memory stays the same however long the book is.
class DeflatePool {
 public:
  // Called for each deflated piece in turn, by the thread that finished it; never two at once.
  // What it throws ends the pool, and finish() throws it again.
  using Writer = std::function<void(const DeflatedPiece&)>;
  // Called for piece index with its bytes by the thread that deflates it, right before, so the
  // bytes are read into its cache once for both: several at once and in no set order. What it
  // throws ends the pool, and kept() throws it.
  using Keeper = std::function<void(size_t index, const char* bytes, size_t n)>;

  // Starts threads - 1 workers beside the caller's thread, deflating at level, each piece first
  // handed to keeper when one is given.
  DeflatePool(unsigned threads, int level, Writer writer, Keeper keeper = nullptr);
  // Stops and joins the workers; pieces not yet written are dropped.
  ~DeflatePool();
  DeflatePool(const DeflatePool&) = delete;
  DeflatePool& operator=(const DeflatePool&) = delete;

  // Copies n bytes in as the next piece. After a failure it drops them and returns false:
  // kept() or finish() reports it.
  bool add(const char* bytes, size_t n, mode_t mode, time_t mtime);
  // Returns once the keeper has had every piece added, deflating on the caller's thread
  // meanwhile. Throws what the keeper threw; what else went wrong is left to finish().
  void kept();
  // Returns once every piece added has been written, deflating on the caller's thread meanwhile,
  // and lets the workers end. Throws what a worker or the writer met (std::bad_alloc when
  // libdeflate had no memory).
  void finish();

 private:
  struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const;
  };
  using Compressor = std::unique_ptr<libdeflate_compressor, FreeCompressor>;

  struct Slot {
    std::vector<char> raw;
    std::vector<char> packed;
    DeflatedPiece piece;
    bool done = false;  // kept and deflated, waiting for its turn with the writer
  };

  void work();
  void helpUntilEvery(std::unique_lock<std::mutex>& lock, const size_t& count);
  void deflateNext(std::unique_lock<std::mutex>& lock, Compressor& compressor);
  void writeDone(std::unique_lock<std::mutex>& lock);
  void keeperFailed(std::exception_ptr error);
  void fail(std::exception_ptr error);

  Writer writer_;
  Keeper keeper_;
  int level_;
  std::vector<Slot> slots_;  // a ring: piece i lives in slot i % size
  size_t added_ = 0;         // pieces added
  size_t claimed_ = 0;       // pieces a thread has taken to deflate
  size_t written_ = 0;       // pieces handed to the writer
  size_t kept_ = 0;          // pieces the keeper has had
  bool writing_ = false;     // a thread is in the writer
  bool stop_ = false;
  std::exception_ptr failure_;
  std::exception_ptr keeperFailure_;  // the keeper's, when it was the first to fail
  Compressor own_;                    // the caller's
  std::mutex mutex_;
  std::condition_variable claimable_;  // workers wait here for a piece
  std::condition_variable room_;       // the caller waits here for a slot or the last write
  std::vector<std::thread> workers_;
};

// Returns the CRC-32 of the bytes, as archive entries record it.
uint32_t crcOf(const char* bytes, size_t n);
