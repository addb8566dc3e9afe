#include "parse_ahead.h"

#include <libxml/parser.h>

#include <algorithm>

namespace {

// Parts parsed or being parsed ahead of the caller, per thread: enough that a thread seldom
// waits for the caller, few enough that the trees held stay small.
constexpr size_t kPartsPerThread = 2;

}  // namespace

ParseAhead::ParseAhead(size_t parts, unsigned threads, Parse parse)
    : parse_(std::move(parse)), parts_(parts) {
  threads = static_cast<unsigned>(std::min<size_t>(threads, parts > 1 ? parts - 1 : 0));
  slots_.resize(kPartsPerThread * std::max(1u, threads));
  if (threads == 0) return;
  // Its globals set up once, before two threads may race to do it.
  xmlInitParser();
  // The first thread starts the others, so that the caller parses meanwhile. Out of threads,
  // the parts are parsed by those there are, the caller's included.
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

ParseAhead::~ParseAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  claimable_.notify_all();
  // Joined first: until it is, it may still be starting the others.
  if (starter_.joinable()) starter_.join();
  for (std::thread& t : workers_) t.join();
}

void ParseAhead::parseClaimed(std::unique_lock<std::mutex>& lock) {
  const size_t index = claimed_++;
  lock.unlock();
  XmlDocument doc;
  std::exception_ptr error;
  try {
    doc = parse_(index);
  } catch (...) {
    error = std::current_exception();
  }
  lock.lock();
  Slot& slot = slots_[index % slots_.size()];
  slot.doc = std::move(doc);
  slot.error = error;
  slot.done = true;
}

void ParseAhead::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    claimable_.wait(
        lock, [this] { return stop_ || (claimed_ < parts_ && claimed_ < taken_ + slots_.size()); });
    if (stop_) return;
    parseClaimed(lock);
    done_.notify_one();
  }
}

XmlDocument ParseAhead::next() {
  std::unique_lock lock(mutex_);
  const size_t index = taken_;
  if (claimed_ == index) parseClaimed(lock);
  Slot& slot = slots_[index % slots_.size()];
  done_.wait(lock, [&] { return slot.done; });
  XmlDocument doc = std::move(slot.doc);
  const std::exception_ptr error = slot.error;
  slot = Slot{};
  ++taken_;
  lock.unlock();
  claimable_.notify_one();
  if (error) std::rethrow_exception(error);
  return doc;
}
