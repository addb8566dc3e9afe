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
  freeing_.resize(threads + 1);
  if (threads == 0) return;
  // Its globals set up once, before two threads may race to do it.
  xmlInitParser();
  // The first thread starts the others, so that the caller parses meanwhile. Out of threads,
  // the parts are parsed by those there are, the caller's included.
  try {
    starter_ = std::thread([this, threads] {
      try {
        workers_.reserve(threads - 1);
        for (unsigned i = 2; i <= threads; ++i) workers_.emplace_back(&ParseAhead::work, this, i);
      } catch (...) {
      }
      work(1);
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
  // What is left, parsed but not taken or not freed by a worker that never started, goes with
  // the members.
}

void ParseAhead::parseClaimed(std::unique_lock<std::mutex>& lock, size_t parser) {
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
  slot.parser = parser;
  slot.done = true;
}

void ParseAhead::work(size_t number) {
  std::unique_lock lock(mutex_);
  std::vector<XmlDocument>& freeing = freeing_[number];
  for (;;) {
    claimable_.wait(lock, [&] {
      return stop_ || !freeing.empty() || (claimed_ < parts_ && claimed_ < taken_ + slots_.size());
    });
    if (!freeing.empty()) {
      std::vector<XmlDocument> trees = std::move(freeing);
      freeing.clear();
      lock.unlock();
      trees.clear();
      lock.lock();
    } else if (stop_) {
      return;
    } else {
      parseClaimed(lock, number);
      done_.notify_one();
    }
  }
}

void ParseAhead::giveBack(std::unique_lock<std::mutex>& lock) {
  if (!held_.doc) return;
  if (held_.parser != 0) {
    freeing_[held_.parser].push_back(std::move(held_.doc));
    return;
  }
  XmlDocument doc = std::move(held_.doc);
  lock.unlock();
  doc.reset();
  lock.lock();
}

const xmlDoc* ParseAhead::next() {
  std::unique_lock lock(mutex_);
  giveBack(lock);
  const size_t index = taken_;
  if (claimed_ == index) parseClaimed(lock, 0);
  Slot& slot = slots_[index % slots_.size()];
  done_.wait(lock, [&] { return slot.done; });
  held_ = std::move(slot);
  slot = Slot{};
  ++taken_;
  lock.unlock();
  claimable_.notify_all();
  if (held_.error) std::rethrow_exception(held_.error);
  return held_.doc.get();
}
