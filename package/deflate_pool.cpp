#include "package/deflate_pool.h"

#include <libdeflate.h>
#include <sched.h>

#include <algorithm>
#include <new>

namespace {

// Pieces in hand per thread: enough that no thread waits while another writes, and few
// enough that a large book never sits in memory.
constexpr size_t kPiecesPerThread = 8;

}  // namespace

void DeflatePool::FreeCompressor::operator()(libdeflate_compressor* c) const {
  libdeflate_free_compressor(c);
}

std::vector<char> deflateBytes(const char* bytes, size_t n, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  if (c == nullptr) throw std::bad_alloc();
  std::vector<char> out(libdeflate_deflate_compress_bound(c, n));
  out.resize(libdeflate_deflate_compress(c, bytes, n, out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

unsigned availableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

DeflatePool::DeflatePool(unsigned threads, int level, Writer writer, Keeper keeper)
    : writer_(std::move(writer)),
      keeper_(std::move(keeper)),
      level_(level),
      slots_(kPiecesPerThread * std::max(1u, threads)) {
  // Started here, all of them: a thread that starts the others is itself slow to get a core
  // while the caller goes on, and the book's first pieces then wait 1-3 ms for any worker. Out
  // of threads or of memory for them, the pool goes on with those it has: fewer only make it
  // slower, as the caller deflates too.
  if (threads < 2) return;
  try {
    workers_.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i) workers_.emplace_back(&DeflatePool::work, this);
  } catch (...) {
  }
}

DeflatePool::~DeflatePool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  claimable_.notify_all();
  for (std::thread& t : workers_) t.join();
}

bool DeflatePool::add(const char* bytes, size_t n, mode_t mode, time_t mtime) {
  std::unique_lock lock(mutex_);
  // The slot is free once its piece is written, which it is only once kept.
  while (!failure_ && added_ - written_ == slots_.size()) {
    if (claimed_ < added_)
      deflateNext(lock, own_);
    else
      room_.wait(lock);
  }
  if (failure_) return false;
  // The slot is nobody else's until added_ counts it.
  Slot& slot = slots_[added_ % slots_.size()];
  lock.unlock();
  slot.raw.assign(bytes, bytes + n);
  slot.piece.size = n;
  slot.piece.mode = mode;
  slot.piece.mtime = mtime;
  lock.lock();
  ++added_;
  lock.unlock();
  claimable_.notify_one();
  return true;
}

void DeflatePool::kept() {
  std::unique_lock lock(mutex_);
  if (keeper_) helpUntilEvery(lock, kept_);
  if (keeperFailure_) std::rethrow_exception(keeperFailure_);
}

void DeflatePool::finish() {
  std::unique_lock lock(mutex_);
  helpUntilEvery(lock, written_);
  if (keeper_) helpUntilEvery(lock, kept_);
  if (failure_) std::rethrow_exception(failure_);
  // The threads end now, on their own time; the destructor only collects them.
  stop_ = true;
  claimable_.notify_all();
}

// Deflates on the caller's thread, or waits, until count counts every piece added or the pool
// has failed. Called and returns with the lock held.
void DeflatePool::helpUntilEvery(std::unique_lock<std::mutex>& lock, const size_t& count) {
  while (!failure_ && count < added_) {
    if (claimed_ < added_)
      deflateNext(lock, own_);
    else
      room_.wait(lock);
  }
}

void DeflatePool::work() {
  Compressor compressor;
  std::unique_lock lock(mutex_);
  for (;;) {
    claimable_.wait(lock, [&] { return stop_ || failure_ || claimed_ < added_; });
    if (stop_ || failure_) return;
    deflateNext(lock, compressor);
  }
}

// Deflates the first unclaimed piece with the lock released, then writes whatever is next in
// line. Called and returns with the lock held.
void DeflatePool::deflateNext(std::unique_lock<std::mutex>& lock, Compressor& compressor) {
  const size_t index = claimed_++;
  Slot& slot = slots_[index % slots_.size()];
  lock.unlock();
  // Kept before it is deflated: once the last piece is taken, kept() waits for no deflating.
  if (keeper_) {
    try {
      keeper_(index, slot.raw.data(), slot.raw.size());
    } catch (...) {
      lock.lock();
      keeperFailed(std::current_exception());
      return;
    }
    lock.lock();
    // The caller may be in kept(), waiting for the last one.
    if (++kept_ == added_) room_.notify_one();
    lock.unlock();
  }
  try {
    if (!compressor) {
      compressor.reset(libdeflate_alloc_compressor(level_));
      if (!compressor) throw std::bad_alloc();
    }
    size_t n = slot.raw.size();
    // Grows once per slot: every piece but the last has the same size.
    slot.packed.resize(libdeflate_deflate_compress_bound(compressor.get(), n));
    slot.piece.compressedSize = libdeflate_deflate_compress(compressor.get(), slot.raw.data(), n,
                                                            slot.packed.data(), slot.packed.size());
    slot.piece.crc = libdeflate_crc32(0, slot.raw.data(), n);
    slot.piece.data = slot.packed.data();
  } catch (...) {
    lock.lock();
    fail(std::current_exception());
    return;
  }
  lock.lock();
  slot.done = true;
  if (!writing_) writeDone(lock);
}

// Hands the finished pieces at the head of the line to the writer, a run at a time, with the
// lock released, until the next one is still being deflated.
void DeflatePool::writeDone(std::unique_lock<std::mutex>& lock) {
  writing_ = true;
  while (!failure_ && written_ < claimed_ && slots_[written_ % slots_.size()].done) {
    size_t from = written_, to = from;
    while (to < claimed_ && slots_[to % slots_.size()].done) ++to;
    lock.unlock();
    try {
      for (size_t i = from; i < to; ++i) writer_(slots_[i % slots_.size()].piece);
    } catch (...) {
      lock.lock();
      writing_ = false;
      fail(std::current_exception());
      return;
    }
    lock.lock();
    for (size_t i = from; i < to; ++i) slots_[i % slots_.size()].done = false;
    written_ = to;
    room_.notify_one();
  }
  writing_ = false;
}

void DeflatePool::keeperFailed(std::exception_ptr error) {
  if (!failure_) keeperFailure_ = error;
  fail(error);
}

void DeflatePool::fail(std::exception_ptr error) {
  if (!failure_) failure_ = error;
  claimable_.notify_all();
  room_.notify_all();
}

uint32_t crcOf(const char* bytes, size_t n) { return libdeflate_crc32(0, bytes, n); }
