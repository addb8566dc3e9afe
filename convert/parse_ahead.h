#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "deflate_pool.h"
#include "fb2_fragments.h"
#include "xml_document.h"

// How a document is read on several cores: the threads that parse its parts beside the
// caller's (none: it is read in one piece, on the caller's thread alone), and about how many
// bytes of an FB2's bodies each part holds.
struct ParseOptions {
  unsigned threads = availableCores() - 1;
  size_t pieceBytes = kFb2RunBytes;
};

// Parses the parts of a document on threads beside the caller's, a few parts ahead of the one
// the caller reads, and hands the documents over strictly in order: the caller reads part i
// while the next ones are parsed, and only a few parsed parts are held at a time. Each tree is
// freed by the thread that parsed it: freed by another, its nodes would queue on the parsing
// thread's heap, which costs more than the parse.
class ParseAhead {
 public:
  // Parses part index; what it throws is thrown again by next() for that part.
  using Parse = std::function<XmlDocument(size_t index)>;

  // Starts up to threads threads for parts parts, none when there is only one part.
  ParseAhead(size_t parts, unsigned threads, Parse parse);
  // Stops the threads once their parts are parsed, and frees what is left.
  ~ParseAhead();
  ParseAhead(const ParseAhead&) = delete;
  ParseAhead& operator=(const ParseAhead&) = delete;

  // Returns the next part's document, parsing it here when no thread has begun it yet; it is
  // held until the next call. Throws what its parse threw, so the first fault in the
  // document's order is the one seen.
  const xmlDoc* next();

 private:
  struct Slot {
    XmlDocument doc;
    std::exception_ptr error;
    size_t parser = 0;  // the thread that parsed it: 0 the caller's, else a worker's number
    bool done = false;
  };

  void work(size_t number);
  // Parses the part claimed_ names, which the lock's holder claims; returns with the lock held.
  void parseClaimed(std::unique_lock<std::mutex>& lock, size_t parser);
  // Hands the part last taken back to the thread that parsed it, to be freed there.
  void giveBack(std::unique_lock<std::mutex>& lock);

  Parse parse_;
  size_t parts_;
  std::vector<Slot> slots_;                        // a ring: part i lives in slot i % size
  size_t claimed_ = 0;                             // parts a thread has begun
  size_t taken_ = 0;                               // parts handed to the caller
  Slot held_;                                      // the part the caller reads
  std::vector<std::vector<XmlDocument>> freeing_;  // each worker's trees to free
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
