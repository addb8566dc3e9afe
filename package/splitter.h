#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fs/safe_file.h"

// Bytes in every chunk but the last.
inline constexpr int32_t kChunkSize = 15360;

// What the splitter leaves for the rest of the run.
struct SplitResult {
  int32_t sourceSize = 0;  // bytes in the source
  int32_t lastChunk = 0;   // index of the last chunk
  int32_t chunkFill = 0;   // bytes in the last chunk
};

// Where the splitter reports its stage and progress.
class SplitProgress {
 public:
  virtual ~SplitProgress() = default;
  // Shows the splitting stage; called once, before the first chunk is read.
  virtual void showSplitStage() = 0;
  // Moves the progress bar; called only when the position changes.
  virtual void setPosition(int position) = 0;
};

// Where the splitter hands each chunk's bytes, to be packed on threads of the sink's own if it
// likes.
class ChunkSink {
 public:
  virtual ~ChunkSink() = default;
  // Takes chunk index, whole; the bytes are valid during the call only.
  virtual void takeChunk(int32_t index, const char* bytes, size_t n) = 0;
};

// Returns the name of chunk index's entry: its decimal number.
std::string chunkName(int32_t index);

// Returns the progress position after byte i of size bytes: i / size * 100 + 10, halves to even.
int splitPosition(int64_t i, int64_t size);

// Returns the size file's text: the length of each chunk, one per CR LF line.
std::string sizeFileText(const SplitResult& split);

// Cuts the open source, the in.size() bytes it had when opened, into the chunks 0..N, each byte
// 0x1E taken as 0x2D, and hands them to sink in turn. Throws RunError when the source cannot be
// read or has grown or shrunk since it was opened.
SplitResult splitSource(InFile& in, SplitProgress& progress, ChunkSink& sink);

// Reads the bytes [from, to) of the open source into bytes, to being at most the in.size() it
// had when it was opened. Throws RunError when it cannot be read, has shrunk since, or, read to
// that end, has grown since, as splitSource does.
void readSourceRange(const InFile& in, size_t from, size_t to, std::string& bytes);

// Cuts text as splitSource cuts a source's bytes, from memory. Throws RunError when text is too
// large for a book.
SplitResult splitText(std::string_view text, SplitProgress& progress, ChunkSink& sink);
