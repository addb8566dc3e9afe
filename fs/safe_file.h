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
  // Returns true when the file is a folder.
  bool isFolder() const { return folder_; }
  // Returns the device and inode that tell this file from every other one, whatever its name.
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }
  // Reads up to n bytes; returns how many were read, 0 at the end. Throws FileReadError.
  size_t read(char* buffer, size_t n);
  // Reads up to n bytes at offset, leaving the position read() goes on from where it is;
  // returns how many were read, 0 at the end. Throws FileReadError.
  size_t readAt(off_t offset, char* buffer, size_t n) const;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  off_t size_ = 0;
  bool regular_ = false;
  bool folder_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// Reads n bytes of in at offset into buffer, fewer only at its end, wherever its reads have got
// to; returns how many. Throws RunError.
size_t readFullyAt(const InFile& in, off_t offset, char* buffer, size_t n);

// Reads the first n bytes of in, fewer only at its end, wherever its reads have got to.
// Throws RunError.
std::string readUpTo(const InFile& in, size_t n);

// A new file for writing. Nothing may stand under its name: the run writes only in a folder of
// its own, so a name that is taken is an error, never a file to replace or write through.
// Throws RunError("FileCreateError"/"FileWriteError").
class OutFile {
 public:
  explicit OutFile(const std::filesystem::path& path);
  // Makes the new file name in the folder open as folder, without looking its path up again;
  // path is its full name, for the errors.
  OutFile(int folder, const char* name, const std::filesystem::path& path);
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Returns the mode the system gave the new file, its permissions as the folder's rules made
  // them. Throws FileCreateError.
  mode_t mode() const;
  // Writes all n bytes or throws FileWriteError.
  void write(const char* data, size_t n);
  // Starts the disk's writeback of length bytes from offset, so that the disk writes while the
  // rest is made and the flush at the end finds little left to do. Only a start: a failure
  // shows in that flush.
  void startWriteback(off_t offset, off_t length);
  // Flushes the file to the disk; throws FileWriteError.
  void sync();
  // Closes the file; throws FileWriteError when the system reports a late write failure.
  void close();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// Writes content to the new file path. Throws RunError.
void writeNewFile(const std::filesystem::path& path, std::string_view content);

// Writes content to the new file name in the folder open as folder, whose full name is path.
// Throws RunError.
void writeNewFileAt(int folder, const char* name, const std::filesystem::path& path,
                    std::string_view content);

// Copies from to the new file to, flushed to the disk. Throws RunError("FileCopyError") when from
// cannot be read, RunError("FileCreateError"/"FileWriteError") when to cannot be written.
void copyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the file path that this run made, when it is still there. Throws nothing: what cannot
// go stays in the run's own folder, which goes as a whole.
void removeFile(const std::filesystem::path& path);

// Renames from to to on the same file system. Throws RunError("FileMoveError").
void moveFile(const std::filesystem::path& from, const std::filesystem::path& to);

// What moveFolderIfAbsent did.
enum class FolderMove {
  kMoved,      // the folder is at its new name
  kTaken,      // something stood at the new name already; nothing moved
  kOtherDisk,  // the new name is on another file system; nothing moved
};

// Renames the folder from to to unless something stands at to. Throws RunError("FileMoveError")
// on any other failure.
FolderMove moveFolderIfAbsent(const std::filesystem::path& from, const std::filesystem::path& to);
// The same for from inside the folder open as fromDir.
FolderMove moveFolderIfAbsent(int fromDir, const std::filesystem::path& from,
                              const std::filesystem::path& to);

// What exchangeFolders did.
enum class FolderExchange {
  kExchanged,   // each name now holds what the other held
  kAbsent,      // nothing stood at to; nothing moved
  kOtherDisk,   // to is on another file system; nothing moved
  kNoExchange,  // the file system cannot exchange (exFAT, some NFS, FUSE); nothing moved
};

// Exchanges the folder from with whatever stands at to, in one step. Throws
// RunError("FileMoveError") on any other failure.
FolderExchange exchangeFolders(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves what stands at from (inside the folder open as fromDir) into a fresh folder beside
// folder, "folder.XXXXXX", under folder's own name, where the user finds it. Returns its new
// path. Throws RunError("FileMoveError"), having moved nothing.
std::filesystem::path setAside(int fromDir, const std::filesystem::path& from,
                               const std::filesystem::path& folder);

// Flushes the file or folder at path to the disk. Throws RunError("FileWriteError").
void syncToDisk(const std::filesystem::path& path);

// Makes the folder path; returns false when something stood there already. Throws
// RunError("FolderError") on any other failure.
bool makeFolder(const std::filesystem::path& path);
