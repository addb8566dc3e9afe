#include "cli/book_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "cli/command_line.h"
#include "test_folder.h"

TEST(BookSettings, TheLargestJarIsReadAsQtWritesIt) {
  TestFolder folder;
  const std::filesystem::path file = folder.path() / "fobrent.conf";
  EXPECT_EQ(rememberedMaxJar(file), 0) << "no file";
  const std::pair<const char*, int64_t> cases[] = {
      {"[book]\nmaxJar=300K\n", 307200},
      {"[dialog]\nlastFolder=/b\n\n[book]\nmaxJar=2M\n", 2097152},
      {"[book]\r\nmaxJar = 1M \r\n", 1048576},
      {"[book]\nmaxJar=65536\n", 65536},
      {"[book]\nmaxJar=lots\n", 0},
      {"[book]\nmaxJar=\n", 0},
      {"[dialog]\nmaxJar=1M\n", 0},
      {"maxJar=1M\n", 0},
      {"[book]\nmaxJarX=1M\n", 0},
  };
  for (const auto& [text, bytes] : cases) {
    writeBytes(file, text);
    EXPECT_EQ(rememberedMaxJar(file), bytes) << text;
  }
}

TEST(BookSettings, AFifoOrFolderInPlaceOfTheFileIsNoSettingAndNoWait) {
  TestFolder folder;
  const std::filesystem::path fifo = folder.path() / "fifo.conf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(rememberedMaxJar(fifo), 0);
  EXPECT_EQ(rememberedMaxJar(folder.path()), 0);
}

TEST(BookSettings, LieWhereQtKeepsThemAndWriteSizesAsTyped) {
  const char* saved = getenv("XDG_CONFIG_HOME");
  const std::string before = saved != nullptr ? saved : "";
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(settingsFile("/home/u"), "/home/u/.config/fobrent/fobrent.conf");
  setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  EXPECT_EQ(settingsFile("/home/u"), "/x/conf/fobrent/fobrent.conf");
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(settingsFile("/home/u"), "/home/u/.config/fobrent/fobrent.conf");
  if (saved != nullptr)
    setenv("XDG_CONFIG_HOME", before.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  for (int64_t size : kVolumeSizes) EXPECT_EQ(parseJarSize(jarSizeSetting(size)), size);
  EXPECT_EQ(jarSizeSetting(307200), "300K");
  EXPECT_EQ(jarSizeSetting(1048576), "1M");
  EXPECT_EQ(jarSizeSetting(1000), "1000");
}
