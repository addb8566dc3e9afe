#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Names paths in messages as the user gave them. A message names each path whole and absolute
// between « and » (quotedPath); one that lies under a path the user typed, or is a folder on
// the way to it that they typed, is named as they typed it instead, lexically normal.
class TypedPaths {
 public:
  // The user typed typed for full, the path the run works with.
  void add(const std::filesystem::path& full, const std::string& typed);
  // Returns text with every quoted path under a typed one named as typed.
  std::string apply(const std::string& text) const;

 private:
  std::string shown(const std::string& path) const;

  struct Typed {
    std::string full;             // lexically normal
    std::filesystem::path typed;  // lexically normal
    bool under;                   // paths under full are named under typed too
  };
  std::vector<Typed> typed_;
};

// Returns typed lexically normal, as a user would have meant it: "books/../out1/" is "out1".
std::filesystem::path normalTyped(const std::string& typed);
