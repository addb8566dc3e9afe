#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

// The chunk files of a run, spread over a few folders of their own inside the work folder:
// chunk j lies in folder j % count. A folder's makes and deletions wait on its lock in turn,
// so files spread over several are made and deleted by several threads at once. A small book
// keeps its few chunks in the work folder itself, as a folder costs more to remove than they do.
class ChunkFolders {
 public:
  // Makes the folders for the chunks 0..lastChunk inside the folder open as parent, whose path
  // is path, and holds them open. Throws RunError("FolderError"), leaving no folder behind.
  ChunkFolders(int parent, const std::filesystem::path& path, int32_t lastChunk);
  // Closes the folders; what they hold stays unless remove() took it.
  ~ChunkFolders();
  ChunkFolders(const ChunkFolders&) = delete;
  ChunkFolders& operator=(const ChunkFolders&) = delete;

  // Returns the index of the last chunk the folders are made for.
  int32_t lastChunk() const { return lastChunk_; }
  // Returns the path of chunk index's file.
  std::filesystem::path path(int32_t index) const;
  // Writes chunk index's bytes as its new file. Called from any thread. Throws
  // RunError("FileCreateError"/"FileWriteError").
  void write(int32_t index, const char* bytes, size_t n) const;
  // Deletes the chunk files 0..lastChunk, from several threads when there are many, then the
  // folders made for them. Failures are ignored, as for any temporary; later calls do nothing.
  void remove() noexcept;

 private:
  std::filesystem::path parentPath_;
  int32_t lastChunk_ = 0;
  size_t count_ = 1;          // folders the chunks are spread over
  int parent_ = -1;           // open while the folders are its own
  std::vector<int> folders_;  // open, chunk j's at j % size
  bool own_ = false;          // the folders were made here, not the parent itself
  bool removed_ = false;
};

// Returns how many folders the chunks 0..lastChunk are spread over; 1 is the work folder itself.
// Fewer when the process may open few files.
size_t chunkFolderCount(int32_t lastChunk);
