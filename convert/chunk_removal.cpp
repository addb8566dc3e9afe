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

// Past four threads the folder's own lock sets the pace: more gain nothing on ext4.
constexpr unsigned kMostThreads = 4;
// A thread is worth starting only for this many deletions or more.
constexpr int32_t kFilesPerThread = 512;

// Deletes the chunks whose numbers the threads draw in turn from next, relative to folder.
void removeDrawn(int folder, std::atomic<int32_t>& next, int32_t lastChunk) {
  for (int32_t j = next.fetch_add(1); j <= lastChunk; j = next.fetch_add(1))
    ::unlinkat(folder, chunkName(j).c_str(), 0);
}

// Returns how many threads, the caller's included, share count deletions.
unsigned threadsFor(int64_t count) {
  int64_t wanted = std::max<int64_t>(1, count / kFilesPerThread);
  return static_cast<unsigned>(std::min<int64_t>({wanted, kMostThreads, availableCores()}));
}

}  // namespace

void removeChunkFiles(int folder, int32_t lastChunk) noexcept {
  std::atomic<int32_t> next{0};
  std::vector<std::thread> helpers;
  // This runs while a failed run unwinds: without threads, or without memory for them, the
  // caller deletes them all.
  try {
    unsigned threads = threadsFor(int64_t{lastChunk} + 1);
    helpers.reserve(threads);
    for (unsigned i = 1; i < threads; ++i)
      helpers.emplace_back(removeDrawn, folder, std::ref(next), lastChunk);
  } catch (...) {
  }
  removeDrawn(folder, next, lastChunk);
  for (std::thread& helper : helpers) helper.join();
}
