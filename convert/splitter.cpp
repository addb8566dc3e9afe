#include "splitter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <vector>

#include "line_list.h"
#include "run_error.h"
#include "safe_file.h"
#include "source_check.h"

namespace {

constexpr size_t kReadBlock = 1 << 20;

// Reports every position the byte-by-byte copy would show for bytes first..last.
void reportPositions(int64_t first, int64_t last, int64_t size, int& shown,
                     SplitProgress& progress) {
  // The position never falls as i grows, so each change point can be found by bisection.
  while (splitPosition(last, size) != shown) {
    int64_t lo = first, hi = last;
    while (lo < hi) {
      int64_t mid = lo + (hi - lo) / 2;
      if (splitPosition(mid, size) != shown)
        hi = mid;
      else
        lo = mid + 1;
    }
    shown = splitPosition(lo, size);
    progress.setPosition(shown);
    first = lo + 1;
  }
}

}  // namespace

std::string chunkName(int32_t index) { return std::to_string(index); }

int splitPosition(int64_t i, int64_t size) {
  return static_cast<int>(
      std::nearbyint(static_cast<double>(i) / static_cast<double>(size) * 100.0 + 10.0));
}

SplitResult splitSource(const std::filesystem::path& source, SplitProgress& progress,
                        int64_t checkedSize) {
  InFile in(source);
  // The names the run may touch were checked for this size; a grown source would reach past them.
  if (checkedSize >= 0 && in.size() != checkedSize)
    throw RunError("FileReadError",
                   "Исходный файл " + quotedPath(source) + " изменился во время обработки");
  return splitSource(in, progress);
}

SplitResult splitSource(InFile& in, SplitProgress& progress) {
  const std::filesystem::path& source = in.path();
  if (tooLargeForBook(in.size()))
    throw fileError("FileReadError", "Файл слишком велик для книги", source, EFBIG);
  SplitResult split;
  split.sourceSize = static_cast<int32_t>(in.size());

  auto chunk = std::make_unique<OutFile>(chunkName(0));
  progress.showSplitStage();

  std::vector<char> buffer(kReadBlock);
  int shown = 10;
  int64_t done = 0;
  while (done < split.sourceSize) {
    size_t want = static_cast<size_t>(std::min<int64_t>(kReadBlock, split.sourceSize - done));
    size_t got = in.read(buffer.data(), want);
    if (got == 0) throw fileError("FileReadError", "Файл укоротился во время чтения", source, EIO);
    std::replace(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got), '\x1e', '\x2d');
    size_t at = 0;
    while (at < got) {
      if (split.chunkFill == kChunkSize) {
        chunk->close();
        split.lastChunk += 1;
        split.chunkFill = 0;
        chunk = std::make_unique<OutFile>(chunkName(split.lastChunk));
      }
      size_t room = static_cast<size_t>(kChunkSize - split.chunkFill);
      size_t n = std::min(room, got - at);
      chunk->write(buffer.data() + at, n);
      split.chunkFill += static_cast<int32_t>(n);
      at += n;
    }
    reportPositions(done + 1, done + static_cast<int64_t>(got), split.sourceSize, shown, progress);
    done += static_cast<int64_t>(got);
  }
  // Only the size that was checked is cut: bytes past it mean the source grew meanwhile.
  char past = 0;
  if (in.read(&past, 1) != 0)
    throw RunError("FileReadError",
                   "Исходный файл " + quotedPath(source) + " изменился во время обработки");
  if (shown != 110) progress.setPosition(110);
  chunk->close();
  return split;
}

void writeSizeFile(const SplitResult& split) {
  std::vector<std::string> lines(static_cast<size_t>(split.lastChunk), std::to_string(kChunkSize));
  lines.push_back(std::to_string(split.chunkFill));
  saveLineList("size", lines);
}
