#include "package/deflate_pool.h"

#include <libdeflate.h>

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

DeflatePool::DeflatePool(ThreadPool& pool, unsigned threads, int level, Writer writer)
    : writer_(std::move(writer)),
      level_(level),
      ring_(
          pool, kPiecesPerThread * std::max(1u, std::min(threads, pool.threads())),
          [this](size_t, Piece& piece) { deflate(piece); }, threads) {}

DeflatePool::~DeflatePool() = default;

bool DeflatePool::add(const char* bytes, size_t n, mode_t mode, time_t mtime) {
  if (failure_) return false;
  if (ring_.full()) writeNext();
  if (failure_) return false;
  try {
    ring_.push([&](Piece& piece) {
      piece.raw.assign(bytes, bytes + n);
      piece.deflated.size = n;
      piece.deflated.mode = mode;
      piece.deflated.mtime = mtime;
    });
  } catch (...) {
    failure_ = std::current_exception();
    ring_.stop();
    return false;
  }
  return true;
}

void DeflatePool::finish() {
  writeAll();
  if (failure_) std::rethrow_exception(failure_);
}

void DeflatePool::writeAll() {
  while (!failure_ && ring_.taken() < ring_.pushed()) writeNext();
}

// Hands the oldest piece to the writer once it is deflated; the first failure, the pool's or
// the writer's, ends the pool.
void DeflatePool::writeNext() {
  try {
    ring_.take([this](const Piece& piece) { writer_(piece.deflated); });
  } catch (...) {
    failure_ = std::current_exception();
    ring_.stop();
  }
}

void DeflatePool::deflate(Piece& piece) {
  Compressor c = compressor();
  const size_t n = piece.raw.size();
  // Grows once per slot: every piece but the last has the same size.
  piece.packed.resize(libdeflate_deflate_compress_bound(c.get(), n));
  piece.deflated.compressedSize = libdeflate_deflate_compress(
      c.get(), piece.raw.data(), n, piece.packed.data(), piece.packed.size());
  piece.deflated.crc = libdeflate_crc32(0, piece.raw.data(), n);
  piece.deflated.data = piece.packed.data();
  try {
    std::lock_guard lock(spareMutex_);
    spare_.push_back(std::move(c));
  } catch (const std::bad_alloc&) {
    // Not kept, the next piece makes one anew.
  }
}

// Returns a compressor no other thread is using: a spare one, or a new one. Throws
// std::bad_alloc.
DeflatePool::Compressor DeflatePool::compressor() {
  {
    std::lock_guard lock(spareMutex_);
    if (!spare_.empty()) {
      Compressor c = std::move(spare_.back());
      spare_.pop_back();
      return c;
    }
  }
  Compressor c(libdeflate_alloc_compressor(level_));
  if (!c) throw std::bad_alloc();
  return c;
}

uint32_t crcOf(const char* bytes, size_t n) { return libdeflate_crc32(0, bytes, n); }
