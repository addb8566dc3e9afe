#include "package/chunk_removal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "package/deflate_pool.h"
#include "package/splitter.h"

namespace {

// A thread is worth starting only for this many deletions or more.
constexpr int32_t kFilesPerThread = 512;

// What the threads share: the folders, and the next of them to take.
struct Removal {
  const int* folders;
  size_t count;
  int32_t lastChunk;
  const FolderEmptied& emptied;
  std::atomic<size_t> next{0};
};

// Deletes whole folders' chunks, a folder at a time as the threads draw them, and hands each
// on once empty: no two threads wait on one folder's lock, and the folders go as they empty.
void removeFolders(Removal& r) {
  for (size_t k = r.next.fetch_add(1); k < r.count; k = r.next.fetch_add(1)) {
    for (int64_t j = static_cast<int64_t>(k); j <= r.lastChunk; j += static_cast<int64_t>(r.count))
      ::unlinkat(r.folders[k], chunkName(static_cast<int32_t>(j)).c_str(), 0);
    if (r.emptied) r.emptied(k);
  }
}

// Returns how many threads, the caller's included, share count deletions over folders folders:
// past one a folder, the folders' locks set the pace.
unsigned threadsFor(int64_t count, size_t folders) {
  int64_t wanted = std::max<int64_t>(1, count / kFilesPerThread);
  return static_cast<unsigned>(
      std::min<int64_t>({wanted, static_cast<int64_t>(folders), availableCores()}));
}

}  // namespace

void removeChunkFiles(const int* folders, size_t count, int32_t lastChunk,
                      const FolderEmptied& emptied) noexcept {
  Removal removal{folders, count, lastChunk, emptied};
  std::vector<std::thread> helpers;
  // This runs while a failed run unwinds: without threads, or without memory for them, the
  // caller deletes them all.
  try {
    unsigned threads = threadsFor(int64_t{lastChunk} + 1, count);
    helpers.reserve(threads);
    for (unsigned i = 1; i < threads; ++i) helpers.emplace_back(removeFolders, std::ref(removal));
  } catch (...) {
  }
  removeFolders(removal);
  for (std::thread& helper : helpers) helper.join();
}
