#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

// A failure that ends the run. kind() names what failed, what() says which file and why.
class RunError : public std::runtime_error {
 public:
  RunError(std::string kind, const std::string& message, int err = 0);

  // Returns the short name of the failed operation, e.g. "FileCreateError".
  const std::string& kind() const { return kind_; }
  // Returns the errno behind the failure, or 0 when there was none.
  int code() const { return code_; }

 private:
  std::string kind_;
  int code_;
};

// Returns the system's reason for errno err, in Russian whatever the locale. Safe on any thread,
// unlike strerror.
std::string systemReason(int err);

// Returns "«/full/path»" for messages: the absolute path, so the user knows which file is meant.
std::string quotedPath(const std::filesystem::path& path);

// Returns a RunError for a failed system call on path: "<what> «/full/path»: <reason>".
RunError fileError(const std::string& kind, const std::string& what,
                   const std::filesystem::path& path, int err);
