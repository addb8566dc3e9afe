#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// A file opened for reading. Throws RunError("FileOpenError") when it cannot be opened.
class InFile {
 public:
  explicit InFile(const std::filesystem::path& path);
  ~InFile();
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;

  // Returns the name the file was opened under.
  const std::filesystem::path& path() const { return path_; }
  // Returns the file's length in bytes at the time it was opened.
  off_t size() const { return size_; }
  // Returns true when the file is a regular file (not a FIFO, device or folder).
  bool isRegular() const { return regular_; }
  // Returns the device and inode that tell this file from every other one, whatever its name.
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }
  // Reads up to n bytes; returns how many were read, 0 at the end. Throws FileReadError.
  size_t read(char* buffer, size_t n);

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  off_t size_ = 0;
  bool regular_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// A new file for writing. Whatever stood under its name is unlinked first, so an existing
// link is replaced, never written through. Throws RunError("FileCreateError"/"FileWriteError").
class OutFile {
 public:
  // What to do when something already stands under the name.
  enum class Existing { kReplace, kFail };
  explicit OutFile(const std::filesystem::path& path, Existing existing = Existing::kReplace);
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Writes all n bytes or throws FileWriteError.
  void write(const char* data, size_t n);
  // Flushes the file to the disk; throws FileWriteError.
  void sync();
  // Closes the file; throws FileWriteError when the system reports a late write failure.
  void close();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// Writes content to path as a whole: to a fresh temporary name beside it (".NAME.XXXXXX",
// never an existing file), synced, then renamed over path. A reader never sees a half-written
// file. Throws RunError.
void writeFileAtomically(const std::filesystem::path& path, std::string_view content);

// Copies from to to, replacing to as a whole the same way. Throws RunError("FileCopyError") when
// from cannot be read, RunError("FileCreateError"/"FileWriteError") when to cannot be written.
void copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames from to to; across file systems, copies to to as a whole, flushed, then deletes from.
// Throws RunError("FileMoveError").
void moveFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames the folder from to to unless something stands at to; returns false then.
// Throws RunError("FileMoveError") on any other failure.
bool moveFolderIfAbsent(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes the file or folder at path to the disk. Throws RunError("FileWriteError").
void syncToDisk(const std::filesystem::path& path);

// Returns true when entry is a temporary name writeFileAtomically uses for name.
bool isTemporaryFor(const std::string& entry, const std::string& name);

// Reads a whole file. Throws RunError.
std::string readWholeFile(const std::filesystem::path& path);

// Deletes path if it exists; failures are ignored, as nothing depends on them.
void removeFile(const std::filesystem::path& path);
