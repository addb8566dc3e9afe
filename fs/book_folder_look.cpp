#include "fs/book_folder_look.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <vector>

#include "fs/run_error.h"

namespace {

// The strangers a refusal names; the rest are counted.
constexpr size_t kNamedStrangers = 3;

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Returns true when text is a volume number: digits, from 1, no leading zero.
bool isVolumeNumber(const std::string& text) {
  if (text.empty() || text[0] == '0') return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string strangersText(const std::vector<std::string>& strangers) {
  std::string text = "в папке есть другие файлы: ";
  for (size_t i = 0; i < strangers.size() && i < kNamedStrangers; ++i)
    text += (i == 0 ? "«" : ", «") + strangers[i] + "»";
  if (strangers.size() > kNamedStrangers)
    text += " и ещё " + std::to_string(strangers.size() - kNamedStrangers);
  return text;
}

// What a book folder's entries hold: the whole book's files, a volume's, and the rest.
struct Entries {
  std::vector<std::string> whole;
  std::vector<std::string> volumes;
  std::vector<std::string> strangers;
};

// Sorts the entries of the folder open as fd, which it closes. Returns false, with errno set, when
// it cannot be read.
bool sortEntries(int fd, const std::string& jar, const std::string& jad, Entries& entries) {
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return false;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    const bool regular =
        ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    if (regular && (name == jar || name == jad))
      entries.whole.push_back(name);
    else if (regular && namesVolumeFile(name, jar))
      entries.volumes.push_back(name);
    else
      entries.strangers.push_back(name);
    errno = 0;
  }
  const int err = errno;
  ::closedir(dir);
  errno = err;
  return err == 0;
}

// Returns the first file a jar or a descriptor present lacks for its pair, in name order.
std::optional<std::string> missingHalf(const Entries& entries) {
  std::set<std::string> present(entries.whole.begin(), entries.whole.end());
  present.insert(entries.volumes.begin(), entries.volumes.end());
  for (const std::string& name : present) {
    const std::string other = name.substr(0, name.size() - 1) + (name.back() == 'r' ? 'd' : 'r');
    if (!present.count(other)) return other;
  }
  return std::nullopt;
}

}  // namespace

bool namesVolumeFile(const std::string& name, const std::string& jar) {
  if (!endsWith(jar, ".jar")) return false;
  const std::string stem = jar.substr(0, jar.size() - 4) + ".";
  if (name.size() <= stem.size() + 4 || name.compare(0, stem.size(), stem) != 0) return false;
  if (!endsWith(name, ".jar") && !endsWith(name, ".jad")) return false;
  return isVolumeNumber(name.substr(stem.size(), name.size() - stem.size() - 4));
}

std::optional<std::string> whyNotABook(int at, const std::filesystem::path& folder,
                                       const std::string& jar, const std::string& jad) {
  struct stat st {};
  if (::fstatat(at, folder.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return "её не проверить: " + systemReason(errno);
  if (S_ISLNK(st.st_mode)) return std::string("это ссылка");
  if (S_ISREG(st.st_mode)) return std::string("это файл");
  if (!S_ISDIR(st.st_mode)) return std::string("это не папка");
  const int fd = ::openat(at, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // Swapped for a link or a file since the look, it is no book either.
  if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) return std::string("это не папка");
  if (fd < 0) return "папку не прочитать: " + systemReason(errno);
  Entries entries;
  if (!sortEntries(fd, jar, jad, entries)) return "папку не прочитать: " + systemReason(errno);
  // A book is one jar or volumes, never both: the volumes would then be someone else's.
  if (!entries.whole.empty())
    entries.strangers.insert(entries.strangers.end(), entries.volumes.begin(),
                             entries.volumes.end());
  if (!entries.strangers.empty()) {
    std::sort(entries.strangers.begin(), entries.strangers.end());
    return strangersText(entries.strangers);
  }
  // Nothing we made is an empty folder or half a book: each jar stands with its descriptor.
  if (entries.whole.empty() && entries.volumes.empty()) return std::string("папка пуста");
  if (const std::optional<std::string> missing = missingHalf(entries))
    return "в папке нет «" + *missing + "»";
  return std::nullopt;
}
