#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Answers questions about files, named by their paths.
class FileSystemObject {
 public:
  // One file found by GetFile.
  class File {
   public:
    explicit File(std::filesystem::path path) : path_(std::move(path)) {}
    // Returns the file's length in bytes now. Throws RunError("FileSystemError").
    int64_t size() const;

   private:
    std::filesystem::path path_;
  };

  // Returns the file named name. Throws RunError("FileSystemError") when there is none.
  File GetFile(const std::string& name) const;
};
