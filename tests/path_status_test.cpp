#include "fs/path_status.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_folder.h"

namespace fs = std::filesystem;

// What stands at each name, as a link followed sees it and as the name itself is.
TEST(PathStatus, TellsWhatStandsAtANameThroughLinksOrNot) {
  TestFolder folder;
  const fs::path here = folder.path();
  writeBytes(here / "file", "text");
  fs::create_directory(here / "folder");
  ASSERT_EQ(::mkfifo((here / "fifo").c_str(), 0600), 0);
  fs::create_symlink(here / "file", here / "to-file");
  fs::create_directory_symlink(here / "folder", here / "to-folder");
  fs::create_symlink(here / "missing", here / "dangling");
  struct Case {
    const char* name;
    bool exists, regular, folder, standing;
  };
  const Case cases[] = {
      {"file", true, true, false, true},       {"folder", true, false, true, true},
      {"fifo", true, false, false, true},      {"to-file", true, true, false, true},
      {"to-folder", true, false, true, true},  {"dangling", false, false, false, true},
      {"missing", false, false, false, false}, {"file/under", false, false, false, false},
  };
  for (const Case& c : cases) {
    const fs::path path = here / c.name;
    EXPECT_EQ(existsAt(path), c.exists) << c.name;
    EXPECT_EQ(isRegularFile(path), c.regular) << c.name;
    EXPECT_EQ(isFolder(path), c.folder) << c.name;
    EXPECT_EQ(identityAt(path).has_value(), c.standing) << c.name;
  }
}

// The identity is the name's own: a link is not what it points to.
TEST(PathStatus, IdentityIsTheNamesOwnNotItsTargets) {
  TestFolder folder;
  writeBytes(folder.path() / "file", "text");
  fs::create_symlink(folder.path() / "file", folder.path() / "link");
  fs::create_hard_link(folder.path() / "file", folder.path() / "same");
  struct stat st {};
  ASSERT_EQ(::stat((folder.path() / "file").c_str(), &st), 0);
  const FileIdentity file = *identityAt(folder.path() / "file");
  EXPECT_EQ(file.device, st.st_dev);
  EXPECT_EQ(file.inode, st.st_ino);
  EXPECT_EQ(identityAt(folder.path() / "same")->inode, st.st_ino);
  EXPECT_NE(identityAt(folder.path() / "link")->inode, st.st_ino);
}
