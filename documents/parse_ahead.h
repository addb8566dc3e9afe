#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "package/deflate_pool.h"

// The bytes of an FB2's bodies a part grows to before it is cut: a few dozen parts for a large
// book.
inline constexpr size_t kPieceBytes = 256 * 1024;

// How a document is read on several cores: the threads that parse its parts beside the
// caller's (none: it is read in one piece, on the caller's thread alone), and about how many
// bytes of an FB2's bodies each part holds.
struct ParseOptions {
  unsigned threads = availableCores() - 1;
  size_t pieceBytes = kPieceBytes;
};

// Sets up libxml2's globals once, before two threads may race to do it.
void prepareParsers();

// Reads the parts of a document on threads beside the caller's, a few parts ahead of the one
// the caller takes, and hands them over strictly in order: the caller joins part i while the
// next ones are read, and only a few read parts are held at a time. A part is best made whole
// by read, its tree parsed, read and freed there: freed on another thread, a tree's nodes queue
// on the parsing thread's heap, which costs more than the parse.
template <class Part>
class ParseAhead {
 public:
  // Reads part index; what it throws is thrown again by next() for that part.
  using Read = std::function<Part(size_t index)>;

  // Starts up to threads threads for parts parts, none when there is only one part.
  ParseAhead(size_t parts, unsigned threads, Read read) : read_(std::move(read)), parts_(parts) {
    threads = static_cast<unsigned>(std::min<size_t>(threads, parts > 1 ? parts - 1 : 0));
    slots_.resize(kPartsPerThread * std::max(1u, threads));
    if (threads == 0) return;
    prepareParsers();
    // The first thread starts the others, so that the caller reads meanwhile. Out of threads,
    // the parts are read by those there are, the caller's included.
    try {
      starter_ = std::thread([this, threads] {
        try {
          workers_.reserve(threads - 1);
          for (unsigned i = 1; i < threads; ++i) workers_.emplace_back(&ParseAhead::work, this);
        } catch (...) {
        }
        work();
      });
    } catch (...) {
    }
  }

  // Stops the threads once their parts are read, and drops what was not taken.
  ~ParseAhead() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    claimable_.notify_all();
    // Joined first: until it is, it may still be starting the others.
    if (starter_.joinable()) starter_.join();
    for (std::thread& t : workers_) t.join();
  }
  ParseAhead(const ParseAhead&) = delete;
  ParseAhead& operator=(const ParseAhead&) = delete;

  // Returns the next part, reading it here when no thread has begun it yet. Throws what its
  // read threw, so the first fault in the document's order is the one seen.
  Part next() {
    std::unique_lock lock(mutex_);
    const size_t index = taken_;
    if (claimed_ == index) readClaimed(lock);
    Slot& slot = slots_[index % slots_.size()];
    done_.wait(lock, [&] { return slot.done; });
    Slot taken = std::move(slot);
    slot = Slot{};
    ++taken_;
    lock.unlock();
    claimable_.notify_one();
    if (taken.error) std::rethrow_exception(taken.error);
    return std::move(*taken.part);
  }

 private:
  // Parts read or being read ahead of the caller, per thread: enough that a thread seldom
  // waits for the caller, few enough that what is held stays small.
  static constexpr size_t kPartsPerThread = 2;

  struct Slot {
    std::optional<Part> part;
    std::exception_ptr error;
    bool done = false;
  };

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      claimable_.wait(lock, [this] {
        return stop_ || (claimed_ < parts_ && claimed_ < taken_ + slots_.size());
      });
      if (stop_) return;
      readClaimed(lock);
      done_.notify_one();
    }
  }

  // Reads the next part not begun, claimed by the lock's holder; returns with the lock held.
  void readClaimed(std::unique_lock<std::mutex>& lock) {
    const size_t index = claimed_++;
    lock.unlock();
    std::optional<Part> part;
    std::exception_ptr error;
    try {
      part.emplace(read_(index));
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    Slot& slot = slots_[index % slots_.size()];
    slot.part = std::move(part);
    slot.error = error;
    slot.done = true;
  }

  Read read_;
  size_t parts_;
  std::vector<Slot> slots_;  // a ring: part i lives in slot i % size
  size_t claimed_ = 0;       // parts a thread has begun
  size_t taken_ = 0;         // parts handed to the caller
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable claimable_;  // the threads wait here for a part in the window
  std::condition_variable done_;       // the caller waits here for its part
  std::thread starter_;                // the first thread, which starts the others
  std::vector<std::thread> workers_;   // the starter's own until it is joined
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

 private:
  size_t next_ = 0;
  std::mutex mutex_;
  std::condition_variable turn_;
};
