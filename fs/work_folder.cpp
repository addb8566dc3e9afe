#include "fs/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fs/book_folder_look.h"
#include "fs/run_error.h"
#include "fs/safe_file.h"

namespace {

constexpr char kPrefix[] = ".fobrent-";
constexpr char kMarkerName[] = "fobrent.lock";
// The marker while its text is written: it takes its name only once whole.
constexpr char kMarkerDraft[] = "fobrent.lock.new";
// What the marker holds. A folder of the user's would have to hold this very file to be taken.
constexpr char kMarkerText[] = "Fobrent work folder: removed by the next start once its run ends\n";

const char kMakeFailed[] = "Не удалось создать рабочую папку";
const char kNoteFailed[] = "Не удалось записать файл";

constexpr char kStagingName[] = "book";
constexpr char kDisplacedName[] = "replaced";
// The note a replacing run makes before it moves anything, written in full under a draft name.
constexpr char kReplacingName[] = "replacing";
constexpr char kReplacingDraft[] = "replacing.new";
constexpr size_t kMaxNote = 1 << 16;

// What a replacing run noted: its staging folder's identity, the book's files and its folder.
struct Replacing {
  dev_t device = 0;
  ino_t inode = 0;
  std::string jar;
  std::string jad;
  std::filesystem::path folder;
};

// Returns the note's text: the identity on the first line, the jar's and the descriptor's names on
// the next two (a book's name holds no control character), the folder in the rest.
std::string replacingText(const struct stat& staged, const std::filesystem::path& folder,
                          const std::string& jar, const std::string& jad) {
  return std::to_string(staged.st_dev) + " " + std::to_string(staged.st_ino) + "\n" + jar + "\n" +
         jad + "\n" + folder.string();
}

// Returns the note of the folder open as fd; none when it cannot be read whole. Throws
// std::bad_alloc.
std::optional<Replacing> readReplacing(int fd) {
  int noted = ::openat(fd, kReplacingName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (noted < 0) return std::nullopt;
  std::string text(kMaxNote, '\0');
  ssize_t got = ::pread(noted, text.data(), text.size(), 0);
  ::close(noted);
  if (got <= 0 || static_cast<size_t>(got) == text.size()) return std::nullopt;
  text.resize(static_cast<size_t>(got));
  const size_t first = text.find('\n');
  const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
  const size_t third = second == std::string::npos ? second : text.find('\n', second + 1);
  if (third == std::string::npos || third + 1 == text.size()) return std::nullopt;
  Replacing note;
  unsigned long long device = 0, inode = 0;
  char end = '\0';
  if (std::sscanf(text.substr(0, first).c_str(), "%llu %llu%c", &device, &inode, &end) != 2)
    return std::nullopt;
  note.device = static_cast<dev_t>(device);
  note.inode = static_cast<ino_t>(inode);
  note.jar = text.substr(first + 1, second - first - 1);
  note.jad = text.substr(second + 1, third - second - 1);
  note.folder = text.substr(third + 1);
  if (note.jar.empty() || note.jad.empty() || !note.folder.is_absolute()) return std::nullopt;
  return note;
}

// Lets name in the folder open as fd, displaced from the book folder, go: when it proves a book,
// unless it must go back as the new book never took its place; else, with settle, moved back
// (when back) or beside the book folder. Returns true when nothing of it must be kept.
bool letGo(int fd, const char* name, const std::optional<Replacing>& note, bool back,
           bool settle) noexcept {
  if (!note) return false;
  if (!back && !whyNotABook(fd, name, note->jar, note->jad)) return true;
  if (!settle) return false;
  try {
    if (back && moveFolderIfAbsent(fd, name, note->folder) == FolderMove::kMoved) return true;
    setAside(fd, name, note->folder);
    return true;
  } catch (...) {
    return false;
  }
}

// Returns the names in the work folder open as fd that must stay: what a replacement displaced
// there and could not let go (letGo), with the marker and the note, so that a later sweep still
// knows them. Empty for a folder that never replaced anything: all it holds is the run's own.
// Throws std::bad_alloc.
std::vector<std::string> displacedLeftOrThrow(int fd, bool settle) {
  std::vector<std::string> kept;
  struct stat st {};
  if (::fstatat(fd, kReplacingName, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return kept;
  const std::optional<Replacing> note = readReplacing(fd);
  const bool staged = ::fstatat(fd, kStagingName, &st, AT_SYMLINK_NOFOLLOW) == 0;
  // Only the run's own staging folder keeps its identity; anything else there was exchanged in.
  const bool ours = staged && note && st.st_dev == note->device && st.st_ino == note->inode;
  const bool displaced = ::fstatat(fd, kDisplacedName, &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (staged && !ours && !letGo(fd, kStagingName, note, false, settle))
    kept.push_back(kStagingName);
  // Only moves leave a folder displaced; with the staging folder still here, whatever its number
  // (exFAT and vfat number a folder anew each time it is read in), the new book never took its
  // place.
  if (displaced && !letGo(fd, kDisplacedName, note, staged, settle)) kept.push_back(kDisplacedName);
  if (!kept.empty()) {
    kept.push_back(kReplacingName);
    kept.push_back(kMarkerName);
  }
  return kept;
}

// As displacedLeftOrThrow; short of memory, all a replacement may have left stays.
std::vector<std::string> displacedLeft(int fd, bool settle) noexcept {
  try {
    return displacedLeftOrThrow(fd, settle);
  } catch (...) {
    return {kStagingName, kDisplacedName, kReplacingName, kMarkerName};
  }
}

// Returns true when the file open as fd holds exactly the marker's text.
bool holdsMarkerText(int fd) {
  char text[sizeof kMarkerText] = {};
  ssize_t got = ::pread(fd, text, sizeof text, 0);
  return got == static_cast<ssize_t>(sizeof kMarkerText - 1) &&
         std::memcmp(text, kMarkerText, sizeof kMarkerText - 1) == 0;
}

// Returns true when the file open as fd holds the start of the marker's text, or nothing: all a
// run killed while it wrote its marker leaves.
bool holdsMarkerStart(int fd) {
  struct stat st {};
  char text[sizeof kMarkerText] = {};
  ssize_t got = ::pread(fd, text, sizeof text, 0);
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && got >= 0 &&
         got < static_cast<ssize_t>(sizeof kMarkerText) &&
         std::memcmp(text, kMarkerText, static_cast<size_t>(got)) == 0;
}

// Takes the lock of the file open as fd, waiting for it. Failures are ignored: on a file system
// without locks a sweep cannot take the lock either, so it takes nothing.
void lockWaiting(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// Removes the entry name of the folder open as fd, a folder with what it holds.
void removeEntry(int fd, const char* name, unsigned char type) noexcept {
  // Anything but a folder goes by unlink, a link to a folder included.
  if (type != DT_DIR && ::unlinkat(fd, name, 0) == 0) return;
  int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub < 0) return;
  removeContents(sub);
  ::close(sub);
  ::unlinkat(fd, name, AT_REMOVEDIR);
}

// Removes everything inside the folder open as fd but the entries named in kept, and spared.
void removeContentsExcept(int fd, const std::vector<std::string>& kept,
                          const char* spared = nullptr) noexcept {
  int listed = ::dup(fd);
  if (listed < 0) return;
  DIR* dir = ::fdopendir(listed);
  if (dir == nullptr) {
    ::close(listed);
    return;
  }
  // A copy shares its position with fd, which an earlier listing may have moved.
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (std::find(kept.begin(), kept.end(), entry->d_name) != kept.end()) continue;
    if (spared != nullptr && std::strcmp(entry->d_name, spared) == 0) continue;
    removeEntry(fd, entry->d_name, entry->d_type);
  }
  ::closedir(dir);
}

// Returns true when the folder open as fd holds nothing but, at most, the entry name.
bool holdsNothingBut(int fd, const char* name) noexcept {
  int listed = ::dup(fd);
  DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
  if (dir == nullptr) {
    if (listed >= 0) ::close(listed);
    return false;
  }
  ::rewinddir(dir);
  bool nothing = true;
  while (const dirent* entry = ::readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
        std::strcmp(entry->d_name, name) != 0)
      nothing = false;
  ::closedir(dir);
  return nothing;
}

// Empties the work folder open as fd but for what must stay (displacedLeft), the marker last,
// once all else is gone: a kill meanwhile leaves a folder a sweep still knows. Returns true
// when the folder is empty.
bool emptyWorkFolder(int fd, bool settle) noexcept {
  const std::vector<std::string> kept = displacedLeft(fd, settle);
  removeContentsExcept(fd, kept, kMarkerName);
  return kept.empty() && holdsNothingBut(fd, kMarkerName) &&
         (::unlinkat(fd, kMarkerName, 0) == 0 || errno == ENOENT);
}

// Marks the new work folder open as fd as ours: its marker, locked, is written whole under a
// draft name, then takes its own, so no marker is ever short of its text. The folder is locked
// first, and stays so: until the marker has its name, only that lock tells a live run's folder
// from one a killed run left. Returns 0, or the errno of the step that failed; lock holds the
// marker's descriptor even then.
int markWorkFolder(int fd, int& lock) {
  lockWaiting(fd);
  lock = ::openat(fd, kMarkerDraft, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0) return errno;
  lockWaiting(lock);
  const ssize_t put = ::pwrite(lock, kMarkerText, sizeof kMarkerText - 1, 0);
  if (put != static_cast<ssize_t>(sizeof kMarkerText - 1)) return put < 0 ? errno : ENOSPC;
  return ::renameat(fd, kMarkerDraft, fd, kMarkerName) == 0 ? 0 : errno;
}

// Returns true when the folder open as fd is one a run was killed in while it marked it: all
// it holds is the marker's draft, with no more than the start of its text, and neither the
// folder's lock nor the draft's is held.
bool diedWhileMarked(int fd) noexcept {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  int draft = ::openat(fd, kMarkerDraft, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (draft < 0) return false;
  const bool died = ::flock(draft, LOCK_EX | LOCK_NB) == 0 && holdsMarkerStart(draft) &&
                    holdsNothingBut(fd, kMarkerDraft);
  ::close(draft);
  return died;
}

}  // namespace

void removeContents(int fd) noexcept { removeContentsExcept(fd, {}); }

WorkFolder::WorkFolder(const std::filesystem::path& place) {
  std::string pattern = (place / (std::string(kPrefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw fileError("FolderError", kMakeFailed, place, errno);
  path_ = pattern;
  fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const int err = fd_ < 0 ? errno : markWorkFolder(fd_, lock_);
  if (err != 0) {
    remove();
    throw fileError("FolderError", kMakeFailed, path_, err);
  }
}

WorkFolder::~WorkFolder() { remove(); }

std::filesystem::path WorkFolder::staging() const { return path_ / kStagingName; }

std::filesystem::path WorkFolder::displaced() const { return path_ / kDisplacedName; }

void WorkFolder::noteReplacing(const std::filesystem::path& folder, const std::string& jar,
                               const std::string& jad) {
  const std::filesystem::path note = file(kReplacingName);
  // Held open, the staging folder keeps its number even once deleted: a folder of the user's
  // made meanwhile (ext4 gives it the lowest free number) never passes for it.
  if (staged_ < 0)
    staged_ = ::openat(fd_, kStagingName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat staged {};
  if (staged_ < 0 || ::fstat(staged_, &staged) != 0)
    throw fileError("FileWriteError", kNoteFailed, note, errno);
  // Whole and on the disk before anything moves: a sweep after a power cut reads it too.
  const std::string text = replacingText(staged, std::filesystem::absolute(folder), jar, jad);
  OutFile draft(fd_, kReplacingDraft, file(kReplacingDraft));
  draft.write(text.data(), text.size());
  draft.sync();
  draft.close();
  if (::renameat(fd_, kReplacingDraft, fd_, kReplacingName) != 0 || ::fsync(fd_) != 0)
    throw fileError("FileWriteError", kNoteFailed, note, errno);
}

void WorkFolder::remove() noexcept {
  if (path_.empty()) return;
  bool whole = true;
  if (fd_ >= 0) {
    whole = emptyWorkFolder(fd_, false);
    ::close(fd_);
    fd_ = -1;
  }
  if (whole) ::rmdir(path_.c_str());
  if (staged_ >= 0) ::close(staged_);
  staged_ = -1;
  // Let go only once the folder is gone: until then no sweep may take it.
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
  path_.clear();
}

bool namedLikeWorkFolder(const std::string& name) { return name.starts_with(kPrefix); }

bool removeIfDead(int placeFd, const char* name) noexcept {
  int fd = ::openat(placeFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool dead = false;
  struct stat st {};
  // Not waited on: a FIFO of the user's under the marker's name opens at once, and is no marker.
  int marker = ::openat(fd, kMarkerName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const int err = errno;
  // Our own folders only: another user's run in a shared folder of books is none of ours.
  const bool ours = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
  const bool ended =
      ours && (marker >= 0 ? ::flock(marker, LOCK_EX | LOCK_NB) == 0 && holdsMarkerText(marker)
                           : err == ENOENT && diedWhileMarked(fd));
  if (ended) dead = emptyWorkFolder(fd, true) && ::unlinkat(placeFd, name, AT_REMOVEDIR) == 0;
  if (marker >= 0) ::close(marker);
  ::close(fd);
  return dead;
}
