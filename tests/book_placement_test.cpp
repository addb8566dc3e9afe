#include "fs/book_placement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "base/thread_pool.h"
#include "fs/run_error.h"
#include "package/book_names.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// A book "b" whose folder of books is out/ in a scratch folder, with a work folder beside it.
class BookPlacement : public ::testing::Test {
 protected:
  TestFolder folder;
  BookPlace names = placeOf(bookNamesOf("b", folder.path() / "out"));
  WorkFolder work{folder.path()};
  ThreadPool pool{2};

  // Puts a book of jar and jad in the staging folder, made unless it is there.
  void stage(const std::string& jar, const std::string& jad) {
    fs::create_directory(work.staging());
    writeBytes(work.staging() / "b.jar", jar);
    writeBytes(work.staging() / "b.jad", jad);
  }

  // Returns what the work folder holds besides its marker and the note a replacement makes.
  std::set<std::string> inWork() const {
    std::set<std::string> names = entriesUnder(work.path());
    names.erase("fobrent.lock");
    names.erase("replacing");
    return names;
  }
};

TEST_F(BookPlacement, TheBookFolderAppearsOnlyWhenItIsComplete) {
  EXPECT_TRUE(createOutFolder(names));
  EXPECT_FALSE(createOutFolder(names)) << "made once";
  stage("jar", "jad");
  EXPECT_FALSE(fs::exists(names.folder)) << "M2 looks at out/b: it must not exist half-made";
  ASSERT_TRUE(placeBook(names, work, pool));
  EXPECT_EQ(entriesUnder(names.out), (std::set<std::string>{"b", "b/b.jar", "b/b.jad"}));
  EXPECT_EQ(readBytes(names.folder / "b.jar"), "jar");
  EXPECT_EQ(inWork(), std::set<std::string>{}) << "the book left the work folder";
}

TEST_F(BookPlacement, ABookThatAppearedMeanwhileIsLeftAlone) {
  createOutFolder(names);
  stage("jar", "jad");
  for (bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "empty, which a plain rename would replace" : "with a file");
    fs::create_directory(names.folder);
    if (!empty) writeBytes(names.folder / "theirs", "theirs");
    EXPECT_FALSE(placeBook(names, work, pool));
    const std::set<std::string> theirs =
        empty ? std::set<std::string>{"b"} : std::set<std::string>{"b", "b/theirs"};
    EXPECT_EQ(entriesUnder(names.out), theirs);
    fs::remove_all(names.folder);
    // The staged book stays in the work folder, which goes with everything in it.
    EXPECT_EQ(inWork(), (std::set<std::string>{"book", "book/b.jar", "book/b.jad"}));
  }
}

TEST_F(BookPlacement, ReplacingExchangesTheOldBookForTheNewInOneStep) {
  createOutFolder(names);
  stage("new jar", "new jad");
  fs::create_directory(names.folder);
  writeBytes(names.folder / "b.jar", "old jar");
  writeBytes(names.folder / "b.jad", "old jad");
  ASSERT_TRUE(placeBook(names, work, pool, true));
  EXPECT_EQ(entriesUnder(names.out), (std::set<std::string>{"b", "b/b.jar", "b/b.jad"}));
  EXPECT_EQ(readBytes(names.folder / "b.jar"), "new jar");
  EXPECT_EQ(readBytes(names.folder / "b.jad"), "new jad");
  // The old book lies where the new one was staged, and goes with the work folder.
  EXPECT_EQ(inWork(), (std::set<std::string>{"book", "book/b.jar", "book/b.jad"}));
  EXPECT_EQ(readBytes(work.staging() / "b.jar"), "old jar");
  const fs::path path = work.path();
  work.remove();
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(BookPlacement, ReplacingPlacesTheBookWhenTheOldOneIsGone) {
  createOutFolder(names);
  stage("jar", "jad");
  ASSERT_TRUE(placeBook(names, work, pool, true));
  EXPECT_EQ(entriesUnder(names.out), (std::set<std::string>{"b", "b/b.jar", "b/b.jad"}));
  EXPECT_EQ(inWork(), std::set<std::string>{});
}

TEST_F(BookPlacement, ReplacingTakesNothingButABook) {
  createOutFolder(names);
  writeBytes(folder.path() / "elsewhere", "theirs");
  struct Case {
    const char* what;
    void (*make)(const fs::path& folder, const fs::path& target);
  };
  const Case cases[] = {
      {"a folder with a file of theirs",
       [](const fs::path& f, const fs::path&) {
         fs::create_directory(f);
         writeBytes(f / "b.jar", "old jar");
         writeBytes(f / "notes", "theirs");
       }},
      {"a link to a folder",
       [](const fs::path& f, const fs::path& t) {
         fs::create_directory_symlink(t.parent_path(), f);
       }},
      {"a file", [](const fs::path& f, const fs::path&) { writeBytes(f, "theirs"); }},
      {"a book whose jar is a link",
       [](const fs::path& f, const fs::path& t) {
         fs::create_directory(f);
         fs::create_symlink(t, f / "b.jar");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(names.folder, folder.path() / "elsewhere");
    const std::set<std::string> theirs = entriesUnder(names.out);
    EXPECT_FALSE(holdsOnlyBook(names, names.folder));
    stage("jar", "jad");
    // Looked at again once exchanged, as it may have changed since the check: put back whole.
    EXPECT_FALSE(placeBook(names, work, pool, true));
    EXPECT_EQ(entriesUnder(names.out), theirs);
    EXPECT_EQ(readBytes(folder.path() / "elsewhere"), "theirs");
    EXPECT_EQ(inWork(), (std::set<std::string>{"book", "book/b.jar", "book/b.jad"}));
    fs::remove_all(work.staging());
    if (fs::is_symlink(names.folder)) fs::remove(names.folder);
    fs::remove_all(names.folder);
  }
  // Nothing the program makes is an empty folder or half a book: those are the user's.
  fs::create_directory(names.folder);
  EXPECT_FALSE(holdsOnlyBook(names, names.folder)) << "an empty folder";
  writeBytes(names.folder / "b.jad", "jad");
  EXPECT_FALSE(holdsOnlyBook(names, names.folder)) << "a descriptor alone";
  writeBytes(names.folder / "b.jar", "jar");
  EXPECT_TRUE(holdsOnlyBook(names, names.folder));
}

TEST_F(BookPlacement, AFailedMoveIsAnError) {
  stage("jar", "jad");
  try {
    placeBook(names, work, pool);  // no folder of books
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FileMoveError");
    EXPECT_EQ(e.code(), ENOENT);
  }
  EXPECT_EQ(readBytes(work.staging() / "b.jad"), "jad");
}

TEST_F(BookPlacement, TheFolderOfBooksIsMadeOrNamedWithTheRealCause) {
  struct Case {
    const char* what;
    fs::path out;
    int code;
    std::string message;
  };
  writeBytes("file", "a file");
  const Case cases[] = {
      {"a file", folder.path() / "file", ENOTDIR,
       "Папка для книг «" + (folder.path() / "file").string() + "» занята файлом: Это не каталог"},
      {"no parent", folder.path() / "no" / "shelf", ENOENT,
       "Не удалось создать папку для книг «" + (folder.path() / "no" / "shelf").string() +
           "»: нет папки «" + (folder.path() / "no").string() + "»"},
  };
  for (const Case& c : cases) {
    try {
      createOutFolder(placeOf(bookNamesOf("b", c.out)));
      ADD_FAILURE() << c.what << ": no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), "FolderError") << c.what;
      EXPECT_EQ(e.code(), c.code) << c.what;
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
  EXPECT_EQ(readBytes("file"), "a file");
  EXPECT_FALSE(fs::exists(folder.path() / "no"));
}

}  // namespace
