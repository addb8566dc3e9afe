// The book appears as a whole or not at all: staging, whole-file writes and their temporaries.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "book_package.h"
#include "run_error.h"
#include "safe_file.h"
#include "splitter.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> entriesUnder(const fs::path& dir) {
  std::set<std::string> names;
  for (auto& item : fs::recursive_directory_iterator(dir))
    names.insert(fs::relative(item.path(), dir).string());
  return names;
}

TEST(Staging, TheBookFolderAppearsOnlyWhenItIsComplete) {
  TestFolder folder;
  writeBytes("b.jar", "jar");
  writeBytes("b.jad", "jad");
  createFolders(bookNamesOf("b"));
  EXPECT_FALSE(fs::exists("out/b")) << "M2 looks at out/b: it must not exist half-made";
  EXPECT_TRUE(fs::is_directory("out/.b.partial"));
  ASSERT_TRUE(placeBook(bookNamesOf("b")));
  // The whole set is compared, so this also shows that both files left the working folder and that
  // the staging folder is gone once the book is placed.
  EXPECT_EQ(entriesUnder("."),
            (std::set<std::string>{"out", "out/b", "out/b/b.jar", "out/b/b.jad"}));
}

TEST(Staging, ABookThatAppearedMeanwhileIsLeftAlone) {
  TestFolder folder;
  writeBytes("b.jar", "jar");
  writeBytes("b.jad", "jad");
  createFolders(bookNamesOf("b"));
  fs::create_directory("out/b");  // empty: a plain rename would replace it
  EXPECT_FALSE(placeBook(bookNamesOf("b")));
  EXPECT_TRUE(fs::is_empty("out/b"));
  // After a refusal discardBook clears what this run wrote. Its arguments after the names are the
  // last chunk's number and whether the run made out; with false, out stays, and so does the
  // folder that appeared in it.
  discardBook(bookNamesOf("b"), 0, false);
  EXPECT_EQ(entriesUnder("."), (std::set<std::string>{"out", "out/b"}));
}

TEST(Staging, ALeftoverStagingFolderIsClearedButNotWhatItLinksTo) {
  TestFolder folder;
  fs::create_directories("kept");
  writeBytes("kept/file", "kept");
  fs::create_directories("out/.b.partial/deeper");
  writeBytes("out/.b.partial/deeper/b.jar", "half");
  // The target is absolute because a relative one would be resolved from the folder that holds the
  // link, not from the working folder.
  fs::create_directory_symlink(folder.path() / "kept", "out/.b.partial/link");
  createFolders(bookNamesOf("b"));
  // The staging folder must exist again as well as be empty: fs::is_empty throws for a path that
  // is not there.
  EXPECT_TRUE(fs::is_empty("out/.b.partial"));
  EXPECT_EQ(readBytes("kept/file"), "kept");
}

TEST(Staging, DiscardRemovesOutOnlyWhenTheRunMadeIt) {
  for (bool madeOut : {false, true}) {
    TestFolder folder;
    // The last chunk passed below is 1, so chunks 0 and 1 both lie here; the final name has the
    // form isTemporaryFor accepts for b.jad.
    for (const char* name : {"0", "1", "size", "b.lst", "b.jar", "b.jad", ".b.jad.AAAAAA"})
      writeBytes(name, name);
    createFolders(bookNamesOf("b"));
    // With a file inside, the staging folder cannot be removed as an empty one; its content has to
    // go too.
    writeBytes("out/.b.partial/b.jar", "half");
    discardBook(bookNamesOf("b"), 1, madeOut);
    if (madeOut)
      EXPECT_EQ(entriesUnder("."), std::set<std::string>{});
    else
      EXPECT_EQ(entriesUnder("."), std::set<std::string>{"out"});
  }
}

TEST(Staging, DiscardRemovesEveryChunkOfALargeBook) {
  TestFolder folder;
  constexpr int32_t kLastChunk = 2999;
  for (int32_t j = 0; j <= kLastChunk; ++j) writeBytes(chunkName(j), "c");
  for (const char* name : {"size", "b.lst", "b.jar", "b.jad"}) writeBytes(name, name);
  writeBytes("Fobrent.jar", "template");
  createFolders(bookNamesOf("b"));
  // The second argument is the last chunk's number, not a count: 2999 covers 3000 files. The
  // template is no product of the run and has to survive.
  discardBook(bookNamesOf("b"), kLastChunk, true);
  EXPECT_EQ(entriesUnder("."), std::set<std::string>{"Fobrent.jar"});
}

TEST(Staging, NamesTheRunTouchesFollowTheChunkCount) {
  TestFolder folder;
  // The last chunk is (size - 1) / 15360, and an empty book still has chunk 0. So 15360 bytes just
  // fill chunk 0, one byte more opens chunk 1, and 2147483647 bytes end in chunk 139810.
  const std::pair<int64_t, int32_t> sizes[] = {{0, 0},     {1, 0},         {15360, 0},
                                               {15361, 1}, {3 * 15360, 2}, {INT32_MAX, 139810}};
  for (const auto& [size, last] : sizes) EXPECT_EQ(lastChunkFor(size), last) << size;
  std::vector<fs::path> names = namesTheRunTouches(bookNamesOf("b"), 1);
  std::set<std::string> got;
  for (const fs::path& name : names) got.insert(name.string());
  EXPECT_EQ(got, (std::set<std::string>{"0", "1", "size", "b.lst", "b.jar", "b.jad", "Fobrent.jar",
                                        "out/.b.partial"}));
}

TEST(WholeFile, TemporaryNamesAreRecognisedExactly) {
  // A match is a dot, the name, a dot and exactly six letters or digits. Five, seven, a hyphen
  // among them or no leading dot must fail, so that a user's similar file is not taken for a
  // temporary.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {".size.Ab12Cd", "size", true},    {".size.Ab12C", "size", false},
      {".size.Ab12Cd7", "size", false},  {".size.Ab-2Cd", "size", false},
      {"size.Ab12Cd", "size", false},    {".b.jad.zzzzzz", "b.jad", true},
      {".b.jad.zzzzzz", "b.jar", false},
  };
  for (const auto& [entry, name, is] : cases) EXPECT_EQ(isTemporaryFor(entry, name), is) << entry;
}

TEST(WholeFile, ALinkAtTheNameIsReplacedNotWrittenThrough) {
  TestFolder folder;
  writeBytes("victim", "victim");
  fs::create_symlink("victim", "size");
  // A hard link shares the victim's data, so writing in place would change both names. Only
  // putting a new file at the name leaves the victim as it was.
  fs::create_hard_link("victim", "b.lst");
  writeFileAtomically("size", "new size");
  writeFileAtomically("b.lst", "new list");
  EXPECT_EQ(readBytes("victim"), "victim");
  EXPECT_FALSE(fs::is_symlink("size"));
  EXPECT_EQ(readBytes("size"), "new size");
  EXPECT_EQ(readBytes("b.lst"), "new list");
  EXPECT_EQ(entriesUnder("."), (std::set<std::string>{"victim", "size", "b.lst"}))
      << "no temporary is left";
}

TEST(WholeFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  TestFolder folder;
  writeBytes("size", "old");
  fs::create_directory("sub");
  fs::create_directory("sub/size");  // a folder where the file must go
  EXPECT_THROW(writeFileAtomically("sub/size", "new"), RunError);
  EXPECT_EQ(entriesUnder("sub"), std::set<std::string>{"size"});
  EXPECT_EQ(readBytes("size"), "old");
}

}  // namespace
