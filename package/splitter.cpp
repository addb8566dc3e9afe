#include "package/splitter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "fs/run_error.h"
#include "fs/safe_file.h"
#include "fs/source_check.h"

namespace {

// Whole chunks, so no chunk straddles two reads. Few of them: the deflating threads wait for
// the first block, and a small one is read and handed over while they start.
constexpr size_t kReadBlock = 4 * kChunkSize;

// Writes each 0x1E as 0x2D. Text seldom holds one, and memchr finds them at memory speed.
void replaceRecordSeparators(char* bytes, size_t n) {
  char* end = bytes + n;
  for (char* at = bytes; (at = static_cast<char*>(std::memchr(at, '\x1e', end - at))) != nullptr;)
    *at++ = '\x2d';
}

// Reads until n bytes are in or the file ends; returns how many.
size_t readFully(InFile& in, char* buffer, size_t n) {
  size_t have = 0;
  while (have < n) {
    size_t got = in.read(buffer + have, n - have);
    if (got == 0) break;
    have += got;
  }
  return have;
}

// The refusal of a source that ended before the size it had when it was opened.
RunError shrunkError(const std::filesystem::path& source) {
  return fileError("FileReadError", "Файл укоротился во время чтения", source, EIO);
}

// The refusal of a source that holds bytes past the size it had when it was opened.
RunError grownError(const std::filesystem::path& source) {
  return RunError("FileReadError",
                  "Исходный файл " + quotedPath(source) + " изменился во время обработки");
}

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

namespace {

// Cuts size bytes into chunks as splitSource does, filled into a buffer block by block by
// fill(buffer, n); checkEnd() runs once the last block is cut, before the bar's last position.
template <typename Fill, typename CheckEnd>
SplitResult cutBlocks(int32_t size, SplitProgress& progress, ChunkSink& sink, Fill fill,
                      CheckEnd checkEnd) {
  SplitResult split;
  split.sourceSize = size;
  progress.showSplitStage();

  std::vector<char> buffer(kReadBlock);
  int shown = 10;
  int64_t done = 0;
  while (done < split.sourceSize) {
    size_t got = static_cast<size_t>(std::min<int64_t>(kReadBlock, split.sourceSize - done));
    fill(buffer.data(), got);
    replaceRecordSeparators(buffer.data(), got);
    // Blocks are whole chunks but the last, so each chunk lies in one block.
    for (size_t at = 0; at < got; at += kChunkSize) {
      if (at > 0 || done > 0) split.lastChunk += 1;
      size_t n = std::min<size_t>(kChunkSize, got - at);
      sink.takeChunk(split.lastChunk, buffer.data() + at, n);
      split.chunkFill = static_cast<int32_t>(n);
    }
    reportPositions(done + 1, done + static_cast<int64_t>(got), split.sourceSize, shown, progress);
    done += static_cast<int64_t>(got);
  }
  checkEnd();
  if (shown != 110) progress.setPosition(110);
  // An empty book is one empty chunk.
  if (split.sourceSize == 0) sink.takeChunk(0, buffer.data(), 0);
  return split;
}

}  // namespace

SplitResult splitSource(InFile& in, SplitProgress& progress, ChunkSink& sink) {
  const std::filesystem::path& source = in.path();
  if (tooLargeForBook(in.size()))
    throw fileError("FileReadError", "Файл слишком велик для книги", source, EFBIG);
  auto fill = [&](char* buffer, size_t want) {
    if (readFully(in, buffer, want) < want) throw shrunkError(source);
  };
  // Only the size that was checked is cut: bytes past it mean the source grew meanwhile.
  auto checkEnd = [&] {
    char past = 0;
    if (in.read(&past, 1) != 0) throw grownError(source);
  };
  return cutBlocks(static_cast<int32_t>(in.size()), progress, sink, fill, checkEnd);
}

void readSourceRange(const InFile& in, size_t from, size_t to, std::string& bytes) {
  bytes.resize(to - from);
  const off_t at = static_cast<off_t>(from);
  if (readFullyAt(in, at, bytes.data(), bytes.size()) < bytes.size()) throw shrunkError(in.path());
  char past = 0;
  if (to == static_cast<size_t>(in.size()) && in.readAt(static_cast<off_t>(to), &past, 1) != 0)
    throw grownError(in.path());
}

SplitResult splitText(std::string_view text, SplitProgress& progress, ChunkSink& sink) {
  if (tooLargeForBook(static_cast<int64_t>(text.size())))
    throw RunError("FileReadError", "Текст слишком велик для книги", EFBIG);
  size_t taken = 0;
  auto fill = [&](char* buffer, size_t want) {
    std::memcpy(buffer, text.data() + taken, want);
    taken += want;
  };
  return cutBlocks(static_cast<int32_t>(text.size()), progress, sink, fill, [] {});
}

std::string sizeFileText(const SplitResult& split) {
  // Built as one text, not a line each: a large book has 140 000 of them. Each line ends with
  // CR LF.
  const std::string full = std::to_string(kChunkSize) + "\r\n";
  std::string text;
  text.reserve(full.size() * (static_cast<size_t>(split.lastChunk) + 1));
  for (int32_t j = 0; j < split.lastChunk; ++j) text += full;
  return text + std::to_string(split.chunkFill) + "\r\n";
}
