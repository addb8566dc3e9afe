#include "chunk_removal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <system_error>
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

void removeChunkFiles(int32_t lastChunk) {
  // One descriptor of the folder for every deletion, so no path is resolved from the root.
  int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) folder = AT_FDCWD;
  std::atomic<int32_t> next{0};
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < threadsFor(int64_t{lastChunk} + 1); ++i) {
    // This runs while a failed run unwinds: without threads the caller deletes them all.
    try {
      helpers.emplace_back(removeDrawn, folder, std::ref(next), lastChunk);
    } catch (const std::system_error&) {
      break;
    }
  }
  removeDrawn(folder, next, lastChunk);
  for (std::thread& helper : helpers) helper.join();
  if (folder != AT_FDCWD) ::close(folder);
}
