#include "book_names.h"

#include <sys/stat.h>

#include <vector>

#include "program_file.h"
#include "suite_name.h"

namespace {

// Returns the program's own files in the working folder, chunks aside.
std::vector<std::filesystem::path> programFiles(const std::filesystem::path& templateFile) {
  std::vector<std::filesystem::path> files = {templateFile, kTemplateName, kSizeName, kOutFolder};
  if (std::filesystem::path self = programFile(); !self.empty()) files.push_back(self);
  return files;
}

bool isChunkUpTo(const std::string& name, int32_t lastChunk) {
  if (name.empty() || name.size() > 10 || name.find_first_not_of("0123456789") != name.npos)
    return false;
  if (name.size() > 1 && name[0] == '0') return false;
  return std::stoll(name) <= lastChunk;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {
  }, sb{};
  return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

BookNames bookNamesOf(const std::string& book, const std::filesystem::path& out) {
  return {book,
          suiteNameOf(book),
          book + ".jar",
          book + ".jad",
          book + ".lst",
          out,
          out / ("." + book + ".partial"),
          out / book};
}

bool meetsProgramFiles(const BookNames& names, int32_t lastChunk,
                       const std::filesystem::path& templateFile) {
  std::vector<std::filesystem::path> own = programFiles(templateFile);
  for (const std::string& name : {names.jar, names.jad, names.list}) {
    if (isChunkUpTo(name, lastChunk)) return true;
    for (const std::filesystem::path& file : own) {
      bool inHere =
          file.parent_path().empty() || sameFile(file.parent_path(), std::filesystem::path("."));
      if (inHere && (name == file.filename() || sameFile(name, file))) return true;
    }
  }
  return false;
}
