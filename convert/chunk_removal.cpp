#include "chunk_removal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "deflate_pool.h"
#include "splitter.h"

namespace {

// A thread is worth starting only for this many deletions or more.
constexpr int32_t kFilesPerThread = 512;

// Deletes the chunks whose numbers the threads draw in turn from next: neighbours lie in
// different folders, so the threads seldom wait on the same folder's lock.
void removeDrawn(const int* folders, size_t count, std::atomic<int32_t>& next, int32_t lastChunk) {
  for (int32_t j = next.fetch_add(1); j <= lastChunk; j = next.fetch_add(1))
    ::unlinkat(folders[static_cast<size_t>(j) % count], chunkName(j).c_str(), 0);
}

// Returns how many threads, the caller's included, share count deletions over folders folders:
// past one a folder, the folders' locks set the pace.
unsigned threadsFor(int64_t count, size_t folders) {
  int64_t wanted = std::max<int64_t>(1, count / kFilesPerThread);
  return static_cast<unsigned>(
      std::min<int64_t>({wanted, static_cast<int64_t>(folders), availableCores()}));
}

}  // namespace

void removeChunkFiles(const int* folders, size_t count, int32_t lastChunk) noexcept {
  std::atomic<int32_t> next{0};
  std::vector<std::thread> helpers;
  // This runs while a failed run unwinds: without threads, or without memory for them, the
  // caller deletes them all.
  try {
    unsigned threads = threadsFor(int64_t{lastChunk} + 1, count);
    helpers.reserve(threads);
    for (unsigned i = 1; i < threads; ++i)
      helpers.emplace_back(removeDrawn, folders, count, std::ref(next), lastChunk);
  } catch (...) {
  }
  removeDrawn(folders, count, next, lastChunk);
  for (std::thread& helper : helpers) helper.join();
}
