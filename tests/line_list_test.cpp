#include "package/line_list.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "fs/run_error.h"
#include "test_folder.h"

namespace fs = std::filesystem;

TEST(LineList, EndsEveryLineWithCrLf) {
  EXPECT_EQ(lineListText({}), "");
  EXPECT_EQ(lineListText({"0"}), "0\r\n");
  EXPECT_EQ(lineListText({"0", "", "size"}), "0\r\n\r\nsize\r\n");
  // An item that holds LF is written as it is.
  EXPECT_EQ(lineListText({"a\nb\n"}), "a\nb\n\r\n");
}

TEST(LineList, NeverWritesThroughATakenName) {
  TestFolder folder;
  writeBytes("victim", "keep me");
  // An ordinary open for writing would follow this link and overwrite victim; EEXIST shows that
  // the link itself counts as a taken name.
  fs::create_symlink("victim", "list");
  try {
    saveLineList("list", {"0", "size"});
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FileCreateError");
    EXPECT_EQ(e.code(), EEXIST);
  }
  EXPECT_EQ(readBytes("victim"), "keep me");
  saveLineList("new", {"0", "size"});
  EXPECT_EQ(readBytes("new"), "0\r\nsize\r\n");
}

TEST(LineList, UncreatableFileNamesItAndTheReason) {
  TestFolder folder;
  try {
    saveLineList("missing/list", {"x"});
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FileCreateError");
    EXPECT_EQ(e.code(), ENOENT);
    EXPECT_EQ(std::string(e.what()), "Не удалось создать файл «" +
                                         (folder.path() / "missing/list").string() +
                                         "»: Нет такого файла или каталога");
  }
}
