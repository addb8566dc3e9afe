#include "book_package.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "run_error.h"
#include "splitter.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> filesHere() {
  std::set<std::string> names;
  for (auto& item : fs::directory_iterator(".")) names.insert(item.path().filename());
  return names;
}

TEST(BookPackage, ListFileNamesEveryChunkThenSize) {
  TestFolder folder;
  const std::pair<int32_t, std::string> cases[] = {
      {0, "0\r\nsize\r\n"},
      {2, "0\r\n1\r\n2\r\nsize\r\n"},
      {10, "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\nsize\r\n"},
  };
  for (const auto& [last, bytes] : cases) {
    writeListFile(bookNamesOf("war.txt"), last);
    EXPECT_EQ(readBytes("war.txt.lst"), bytes) << last;
  }
}

const SuiteIdentity kReader{"Fobrent, Fobrent.png, Fobrent", "Zorq", "2.1"};

TEST(BookPackage, DescriptorCarriesTheJarsRealSize) {
  TestFolder folder;
  writeBytes("war.txt.jar", std::string(12345, 'j'));
  writeDescriptor(bookNamesOf("war.txt"), FileSystemObject(), kReader);
  EXPECT_EQ(readBytes("war.txt.jad"),
            "MIDlet-1: Fobrent, Fobrent.png, Fobrent\n"
            "MIDlet-Jar-Size: 12345\n"
            "MIDlet-Jar-URL: war.txt.jar\n"
            "MIDlet-Name: war.txt\n"
            "MIDlet-Vendor: Zorq\n"
            "MIDlet-Version: 2.1\n"
            "\r\n");
}

TEST(BookPackage, DescriptorWithoutAJarIsAnError) {
  TestFolder folder;
  try {
    writeDescriptor(bookNamesOf("war.txt"), FileSystemObject(), kReader);
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FileSystemError");
    EXPECT_EQ(e.code(), ENOENT);
    EXPECT_EQ(std::string(e.what()), "Не удалось найти файл «" +
                                         (folder.path() / "war.txt.jar").string() +
                                         "»: No such file or directory");
  }
  EXPECT_FALSE(fs::exists("war.txt.jad"));
}

TEST(BookPackage, TemplateCopyReplacesAnOldJarAndNeverTheTemplate) {
  TestFolder folder;
  writeTemplate("Fobrent.jar");
  std::string original = readBytes("Fobrent.jar");
  fs::create_symlink("Fobrent.jar", "war.txt.jar");
  copyTemplate(bookNamesOf("war.txt"), loadTemplate("Fobrent.jar"));
  EXPECT_EQ(readBytes("war.txt.jar"), original);
  EXPECT_FALSE(fs::is_symlink("war.txt.jar"));
  writeBytes("war.txt.jar", "changed");
  EXPECT_EQ(readBytes("Fobrent.jar"), original);
}

TEST(BookPackage, PlacesTheBookAndRemovesOnlyItsTemporaries) {
  TestFolder folder;
  for (const char* name : {"0", "1", "2", "3", "size", "b.lst", "b.jar", "b.jad", "Fobrent.jar"})
    writeBytes(name, name);
  fs::create_directory("out");  // left by an earlier book
  createFolders(bookNamesOf("b"));
  placeBook(bookNamesOf("b"));
  removeTemporaries(bookNamesOf("b"), 2);
  EXPECT_EQ(readBytes("out/b/b.jar"), "b.jar");
  EXPECT_EQ(readBytes("out/b/b.jad"), "b.jad");
  EXPECT_EQ(filesHere(), (std::set<std::string>{"3", "Fobrent.jar", "out"}));
}

// Enough chunks for the deletion to be shared between threads.
constexpr int32_t kManyChunks = 3000;

TEST(BookPackage, RemovesEveryChunkOfALargeBookAndKeepsThePlacedBook) {
  TestFolder folder;
  for (int32_t j = 0; j <= kManyChunks; ++j) writeBytes(chunkName(j), "c");
  for (const char* name : {"size", "b.lst", "b.jar", "b.jad"}) writeBytes(name, name);
  createFolders(bookNamesOf("b"));
  ASSERT_TRUE(placeBook(bookNamesOf("b")));
  removeTemporaries(bookNamesOf("b"), kManyChunks - 1);
  EXPECT_EQ(readBytes("out/b/b.jar"), "b.jar");
  EXPECT_EQ(readBytes("out/b/b.jad"), "b.jad");
  // The chunk past the last one is not the book's.
  EXPECT_EQ(filesHere(), (std::set<std::string>{chunkName(kManyChunks), "out"}));
}

TEST(BookPackage, AChunkThatCannotBeDeletedStopsNoOtherDeletion) {
  for (int32_t stuck : {0, kManyChunks / 2, kManyChunks - 1}) {
    TestFolder folder;
    for (int32_t j = 0; j < kManyChunks; ++j) writeBytes(chunkName(j), "c");
    writeBytes("size", "size");
    writeBytes("b.lst", "b.lst");
    // A folder with something in it cannot be unlinked.
    fs::remove(chunkName(stuck));
    fs::create_directory(chunkName(stuck));
    writeBytes(fs::path(chunkName(stuck)) / "kept", "kept");
    EXPECT_NO_THROW(removeTemporaries(bookNamesOf("b"), kManyChunks - 1)) << stuck;
    EXPECT_EQ(filesHere(), std::set<std::string>{chunkName(stuck)}) << stuck;
    EXPECT_EQ(readBytes(fs::path(chunkName(stuck)) / "kept"), "kept") << stuck;
  }
}

TEST(BookPackage, AnOutThatIsAFileIsSaidToBeNoFolder) {
  TestFolder folder;
  writeBytes("out", "a file");
  try {
    createFolders(bookNamesOf("b"));
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FolderError");
    EXPECT_EQ(e.code(), ENOTDIR);
    EXPECT_EQ(std::string(e.what()), "Папка для книг «" + (folder.path() / "out").string() +
                                         "» занята файлом: Not a directory");
  }
  EXPECT_EQ(readBytes("out"), "a file");
}

TEST(BookPackage, FailedMoveIsAnError) {
  TestFolder folder;
  writeBytes("b.jad", "jad");
  try {
    placeBook(bookNamesOf("b"));  // no book folder
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FileMoveError");
    EXPECT_EQ(e.code(), ENOENT);
  }
  EXPECT_EQ(readBytes("b.jad"), "jad");
}

}  // namespace
