#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>

#include "base/cores.h"
#include "base/ordered_ring.h"
#include "base/thread_pool.h"

// The bytes of an FB2's bodies a part grows to before it is cut: a few dozen parts for a large
// book.
inline constexpr size_t kPieceBytes = 256 * 1024;

// How a document is read on several cores: the threads that parse its parts at once, the
// caller's among them (one or none: it is read in one piece, on the caller's thread alone), on
// the run's pool; and about how many bytes of an FB2's bodies each part holds. Without a pool,
// as a test's or the bench's read has, a read starts threads of its own.
struct ParseOptions {
  unsigned threads = availableCores();
  size_t pieceBytes = kPieceBytes;
  ThreadPool* pool = nullptr;
};

// Sets up libxml2's globals once, before two threads may race to do it.
void prepareParsers();

// Reads the parts of a document on a pool's threads, a few parts ahead of the one the caller
// takes, and hands them over strictly in order: the caller joins part i while the next ones
// are read, and reads one itself while part i is not ready. Only a few read parts are held at
// a time. A part is best made whole by read, its tree parsed, read and freed there: freed on
// another thread, a tree's nodes queue on the parsing thread's heap, which costs more than the
// parse.
template <class Part>
class ParseAhead {
 public:
  // Reads part index; what it throws is thrown again by next() for that part.
  using Read = std::function<Part(size_t index)>;

  // Reads parts parts on up to threads of pool's threads, the caller's included, or of a pool
  // of its own when pool is null: with one, each part is read on the caller's thread when it
  // is asked for.
  ParseAhead(size_t parts, ThreadPool* pool, unsigned threads, Read read)
      : parts_(parts),
        threads_(static_cast<unsigned>(std::max<size_t>(1, std::min<size_t>(threads, parts)))),
        ring_(
            pool != nullptr ? *pool : own_.emplace(threads_), kPartsPerThread * threads_,
            [read = std::move(read)](size_t index, std::optional<Part>& part) {
              part.emplace(read(index));
            },
            threads_) {
    if (threads_ > 1) prepareParsers();
    while (ring_.pushed() < parts_ && !ring_.full()) ring_.push();
  }
  ParseAhead(const ParseAhead&) = delete;
  ParseAhead& operator=(const ParseAhead&) = delete;

  // Returns the next part. Throws what its read threw, so the first fault in the document's
  // order is the one seen.
  Part next() {
    std::optional<Part> part;
    ring_.take([&](std::optional<Part>& slot) {
      part = std::move(slot);
      slot.reset();
    });
    if (ring_.pushed() < parts_) ring_.push();
    return std::move(*part);
  }

 private:
  // Parts read or being read ahead of the caller, per thread: enough that a thread seldom
  // waits for the caller, few enough that what is held stays small.
  static constexpr size_t kPartsPerThread = 2;

  size_t parts_;
  unsigned threads_;                       // the threads that read parts at once
  std::optional<ThreadPool> own_;          // when no pool was given
  OrderedRing<std::optional<Part>> ring_;  // after own_: ends first, its tasks done
};

// Lets parts take one step each in the order of their indexes, one at a time: what they read
// from a source that serves one reader at once, read just as one after another would.
class InTurn {
 public:
  // Waits for index's turn, then returns step(); the turn passes on whatever step does.
  template <class Step>
  auto take(size_t index, Step&& step) {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return next_ == index; });
    struct Pass {
      InTurn& turns;
      ~Pass() {
        ++turns.next_;
        turns.turn_.notify_all();
      }
    } pass{*this};
    return step();
  }

  // Passes index's turn unless it was taken: a part that failed before its turn would hold
  // back those after it, already begun, and the read's end waits for them.
  void pass(size_t index) {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return next_ >= index; });
    if (next_ != index) return;
    ++next_;
    turn_.notify_all();
  }

 private:
  size_t next_ = 0;
  std::mutex mutex_;
  std::condition_variable turn_;
};
