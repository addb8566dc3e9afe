// A run's private folder: made fresh, marked and locked, gone with all it holds; and the sweep
// that takes only the folders of runs that died.
#include "fs/work_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "call_faults.h"
#include "fs/leftovers.h"
#include "fs/run_error.h"
#include "package/splitter.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// Returns true when another open of path could take its lock now.
bool lockIsFree(const fs::path& path) {
  int fd = open(path.c_str(), O_RDONLY);
  bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) close(fd);
  return free;
}

TEST(WorkFolder, IsMadeFreshMarkedAndLockedAndGoesWithAllItHolds) {
  TestFolder folder;
  fs::path path;
  {
    WorkFolder first(folder.path());
    WorkFolder second(folder.path());
    path = first.path();
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(path.parent_path(), folder.path());
    EXPECT_TRUE(namedLikeWorkFolder(path.filename()));
    EXPECT_EQ(entriesUnder(path), std::set<std::string>{"fobrent.lock"});
    EXPECT_FALSE(lockIsFree(first.file("fobrent.lock"))) << "held for the run's life";
    // What a run leaves in it: an archive begun, a folder, links out of it.
    writeBytes(first.file("b.jar.part"), "part");
    fs::create_directories(first.staging() / "deeper");
    writeBytes(first.staging() / "b.jar", "jar");
    fs::create_directories("kept");
    writeBytes("kept/file", "kept");
    fs::create_directory_symlink(folder.path() / "kept", first.staging() / "link");
    fs::create_symlink(folder.path() / "kept" / "file", first.file("size"));
    first.remove();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(second.path())) << "the other run's folder is its own";
  }
  EXPECT_EQ(entriesUnder(folder.path()), (std::set<std::string>{"kept", "kept/file"}));
  EXPECT_EQ(readBytes("kept/file"), "kept") << "no link is followed";
}

TEST(WorkFolder, APlaceThatCannotHoldOneIsNamedWithTheReason) {
  TestFolder folder;
  try {
    WorkFolder work(folder.path() / "missing");
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FolderError");
    EXPECT_EQ(e.code(), ENOENT);
    EXPECT_EQ(std::string(e.what()), "Не удалось создать рабочую папку «" +
                                         (folder.path() / "missing").string() +
                                         "»: Нет такого файла или каталога");
  }
}

TEST(Sweep, TakesOnlyTheFoldersOfRunsThatDied) {
  TestFolder folder;
  WorkFolder live(folder.path());
  const std::string marker = readBytes(live.file("fobrent.lock"));
  writeBytes(live.file("0"), "a live run's chunk");
  // Each case: a name in the place, how it is made, and whether the sweep takes it.
  struct Case {
    const char* name;
    const char* markerText;  // nullptr: no marker; "=" the program's own
    bool taken;
  };
  const Case cases[] = {
      {".fobrent-dead01", "=", true},
      {".fobrent-noMark", nullptr, false},
      {".fobrent-wrongT", "a file of the user's", false},
      {".fobrent-short", "Fobrent work folder", false},
      {"fobrent-dead02", "=", false},  // not a name of ours
      {"0", "=", false},
  };
  for (const Case& c : cases) {
    fs::create_directories(fs::path(c.name) / "chunks-3");
    writeBytes(fs::path(c.name) / "5", sampleBytes(100000));
    writeBytes(fs::path(c.name) / "chunks-3" / "7", "a chunk in a folder of its own");
    if (c.markerText != nullptr)
      writeBytes(fs::path(c.name) / "fobrent.lock",
                 std::string(c.markerText) == "=" ? marker : c.markerText);
  }
  // A link named like one leads elsewhere; a file named like one is a file.
  fs::create_directories("elsewhere");
  writeBytes("elsewhere/fobrent.lock", marker);
  fs::create_directory_symlink(folder.path() / "elsewhere", ".fobrent-link01");
  writeBytes(".fobrent-file01", marker);
  // A FIFO under the marker's name, which no run writes to, is no marker and holds up nothing.
  fs::create_directories(".fobrent-fifo01");
  ASSERT_EQ(::mkfifo(".fobrent-fifo01/fobrent.lock", 0600), 0);
  std::set<std::string> before = entriesUnder(folder.path());

  sweepLeftovers(folder.path(), folder.path() / "elsewhere" / "source.txt");

  std::set<std::string> expected = before;
  for (const Case& c : cases)
    if (c.taken)
      for (const std::string& entry : before)
        if (entry == c.name || entry.starts_with(std::string(c.name) + "/")) expected.erase(entry);
  EXPECT_EQ(entriesUnder(folder.path()), expected);
  EXPECT_EQ(readBytes(live.file("0")), "a live run's chunk");
  EXPECT_EQ(readBytes("elsewhere/fobrent.lock"), marker);
}

TEST(Sweep, LeavesTheFolderThatHoldsTheSource) {
  TestFolder folder;
  std::string marker;
  {
    WorkFolder any(folder.path());
    marker = readBytes(any.file("fobrent.lock"));
  }
  fs::create_directories(".fobrent-dead01/book");
  writeBytes(".fobrent-dead01/fobrent.lock", marker);
  writeBytes(".fobrent-dead01/book/war.txt", "the user chose this");
  sweepLeftovers(folder.path(), folder.path() / ".fobrent-dead01" / "book" / "war.txt");
  EXPECT_EQ(readBytes(".fobrent-dead01/book/war.txt"), "the user chose this");
  sweepLeftovers(folder.path(), folder.path() / "other.txt");
  EXPECT_FALSE(fs::exists(".fobrent-dead01")) << "a later start takes it";
}

// Returns how many descriptors this process holds open.
size_t openDescriptors() {
  size_t n = 0;
  for ([[maybe_unused]] auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(Sweep, APlaceThatCannotBeListedLeavesNoDescriptorOpen) {
  TestFolder folder;
  const size_t before = openDescriptors();
  failNextFdopendir(ENOMEM);
  sweepLeftovers(folder.path(), folder.path() / "source.txt");
  EXPECT_EQ(openDescriptors(), before);
}

// What a run that replaces the book "b" in out/ did before it died.
enum class Died {
  kNoted,      // noted the replacement, moved nothing
  kExchanged,  // exchanged its staging folder with the book folder
  kMovedOut,   // without an exchange: moved the book folder into the work folder
  kMovedBoth,  // ... and then its staging folder into the book folder
};

// Runs steps on a fresh work folder in out's parent in a child process that then dies, as a
// killed run does: the folder stays, its lock free. Its staging folder holds files of a book by
// another name, which never prove the book b, so that only its identity tells it from one
// displaced. Returns the folder's path.
fs::path deadRun(const fs::path& place, const std::function<void(WorkFolder&)>& steps) {
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    ::close(pipe[0]);
    try {
      WorkFolder work(place);
      fs::create_directory(work.staging());
      writeBytes(work.staging() / "n.jar", "new");
      writeBytes(work.staging() / "n.jad", "new");
      steps(work);
      const std::string path = work.path().string();
      if (::write(pipe[1], path.data(), path.size()) < 0) _exit(2);
      _exit(0);
    } catch (...) {
      _exit(1);
    }
  }
  ::close(pipe[1]);
  char path[4096] = {};
  ssize_t got = ::read(pipe[0], path, sizeof path - 1);
  ::close(pipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return got > 0 ? fs::path(std::string(path, static_cast<size_t>(got))) : fs::path();
}

// Does what the run did before it died, on the book folder out/b.
void replaceAndDie(WorkFolder& work, const fs::path& folder, Died died) {
  work.noteReplacing(folder, "b.jar", "b.jad");
  switch (died) {
    case Died::kNoted:
      return;
    case Died::kExchanged:
      if (::renameat2(AT_FDCWD, work.staging().c_str(), AT_FDCWD, folder.c_str(),
                      RENAME_EXCHANGE) != 0)
        throw fs::filesystem_error("exchange", std::error_code(errno, std::generic_category()));
      return;
    case Died::kMovedOut:
      fs::rename(folder, work.displaced());
      return;
    case Died::kMovedBoth:
      fs::rename(folder, work.displaced());
      fs::rename(work.staging(), folder);
      return;
  }
}

// Returns what out holds, a folder set aside beside b named "b.aside" whatever its random end.
std::set<std::string> outNow(const fs::path& out) {
  std::set<std::string> now;
  for (const std::string& entry : entriesUnder(out)) {
    const bool aside =
        entry.starts_with("b.") && entry.size() >= 8 && (entry.size() == 8 || entry[8] == '/');
    now.insert(aside ? "b.aside" + entry.substr(8) : entry);
  }
  return now;
}

// Returns the work folders in place.
std::set<std::string> workFoldersIn(const fs::path& place) {
  std::set<std::string> found;
  for (const std::string& name : namesIn(place))
    if (namedLikeWorkFolder(name)) found.insert(name);
  return found;
}

// Gives the staging folder of the work folder another number in its note, as a file system that
// numbers folders as it reads them in does.
void renumberStaging(const fs::path& work) {
  const std::string note = readBytes(work / "replacing");
  const size_t space = note.find(' '), end = note.find('\n');
  const unsigned long long inode = std::stoull(note.substr(space + 1, end - space - 1));
  writeBytes(work / "replacing",
             note.substr(0, space + 1) + std::to_string(inode + 1) + note.substr(end));
}

TEST(Sweep, LetsADisplacedFolderGoOnlyWhenItProvesABookAndKeepsAnythingElse) {
  enum class Theirs { kBook, kNotes, kFile };
  struct Case {
    const char* what;
    Theirs theirs;
    Died died;
    std::set<std::string> out;  // afterwards
    bool renumbered = false;    // the staging folder's number is no longer the one noted
  };
  const std::set<std::string> oldBook{"b", "b/b.jar", "b/b.jad"};
  const std::set<std::string> newBook{"b", "b/n.jar", "b/n.jad"};
  const std::set<std::string> notes{"b", "b/b.jar", "b/notes"};
  auto with = [](std::set<std::string> a, const std::set<std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  const std::set<std::string> notesAside{"b.aside", "b.aside/b", "b.aside/b/b.jar",
                                         "b.aside/b/notes"};
  const Case cases[] = {
      {"noted only: its own staging folder goes, by identity", Theirs::kBook, Died::kNoted,
       oldBook},
      {"exchanged with a book", Theirs::kBook, Died::kExchanged, newBook},
      {"exchanged with a folder of the user's", Theirs::kNotes, Died::kExchanged,
       with(newBook, notesAside)},
      {"exchanged with a file", Theirs::kFile, Died::kExchanged,
       with(newBook, {"b.aside", "b.aside/b"})},
      {"moved out, even a book goes back", Theirs::kBook, Died::kMovedOut, oldBook},
      {"moved out, a folder of the user's goes back", Theirs::kNotes, Died::kMovedOut, notes},
      {"moved out and in, a book", Theirs::kBook, Died::kMovedBoth, newBook},
      {"moved out and in, a folder of the user's", Theirs::kNotes, Died::kMovedBoth,
       with(newBook, notesAside)},
      // exFAT and vfat number a folder anew each time it is read in, after a remount say: the
      // staged book is no longer told from one displaced, but the new book never took its place.
      {"moved out, the staging folder numbered anew", Theirs::kBook, Died::kMovedOut,
       with(oldBook, {"b.aside", "b.aside/b", "b.aside/b/n.jar", "b.aside/b/n.jad"}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    const fs::path out = folder.path() / "out";
    const fs::path book = out / "b";
    fs::create_directory(out);
    if (c.theirs == Theirs::kFile) {
      writeBytes(book, "mine");
    } else {
      fs::create_directory(book);
      writeBytes(book / "b.jar", "old");
      writeBytes(book / (c.theirs == Theirs::kBook ? "b.jad" : "notes"), "mine");
    }
    const fs::path work = deadRun(folder.path(), [&](WorkFolder& w) {
      writeBytes(w.file("5"), "a chunk");
      replaceAndDie(w, book, c.died);
    });
    ASSERT_TRUE(fs::exists(work));
    if (c.renumbered) renumberStaging(work);

    sweepLeftovers(folder.path(), folder.path() / "source.txt");

    EXPECT_EQ(outNow(out), c.out);
    EXPECT_EQ(workFoldersIn(folder.path()), std::set<std::string>{});
  }
}

TEST(Sweep, KeepsWhatCannotGoForALaterSweep) {
  TestFolder folder;
  const fs::path out = folder.path() / "out";
  const fs::path book = out / "b";
  fs::create_directories(book);
  writeBytes(book / "notes", "mine");
  const fs::path work = deadRun(folder.path(), [&](WorkFolder& w) {
    writeBytes(w.file("5"), "a chunk");
    replaceAndDie(w, book, Died::kExchanged);
  });
  const std::set<std::string> kept{"book", "book/notes", "fobrent.lock", "replacing"};
  // Nowhere to set it aside: the folder of books is gone.
  fs::rename(out, folder.path() / "gone");
  sweepLeftovers(folder.path(), folder.path() / "source.txt");
  EXPECT_EQ(entriesUnder(work), kept);
  // A note that cannot be read proves nothing either.
  fs::rename(folder.path() / "gone", out);
  const std::string note = readBytes(work / "replacing");
  writeBytes(work / "replacing", note.substr(0, note.find('\n')));
  sweepLeftovers(folder.path(), folder.path() / "source.txt");
  EXPECT_EQ(entriesUnder(work), kept);

  writeBytes(work / "replacing", note);
  sweepLeftovers(folder.path(), folder.path() / "source.txt");
  EXPECT_EQ(outNow(out), (std::set<std::string>{"b", "b/n.jar", "b/n.jad", "b.aside", "b.aside/b",
                                                "b.aside/b/notes"}));
  EXPECT_EQ(workFoldersIn(folder.path()), std::set<std::string>{});
}

TEST(WorkFolder, KeepsWhatItDisplacedUnlessItProvesABook) {
  TestFolder folder;
  const fs::path book = folder.path() / "out" / "b";
  for (bool aBook : {true, false}) {
    SCOPED_TRACE(aBook ? "a book" : "a folder of the user's");
    fs::create_directories(book);
    writeBytes(book / "b.jar", "old");
    writeBytes(book / (aBook ? "b.jad" : "notes"), "mine");
    WorkFolder work(folder.path());
    const fs::path path = work.path();
    fs::create_directory(work.staging());
    writeBytes(work.staging() / "b.jar", "new");
    replaceAndDie(work, book, Died::kExchanged);
    writeBytes(work.file("5"), "a chunk");
    work.remove();
    if (aBook) {
      EXPECT_FALSE(fs::exists(path));
    } else {
      EXPECT_EQ(entriesUnder(path), (std::set<std::string>{"book", "book/b.jar", "book/notes",
                                                           "fobrent.lock", "replacing"}));
      EXPECT_TRUE(lockIsFree(path / "fobrent.lock")) << "a later sweep may take it";
      EXPECT_EQ(readBytes(path / "book" / "notes"), "mine");
    }
    fs::remove_all(folder.path() / "out");
    fs::remove_all(path);
  }
}

}  // namespace
