#include "fs/virtual_folder.h"

#include <gtest/gtest.h>

#include "test_folder.h"

namespace fs = std::filesystem;

TEST(VirtualFolder, IsTheKernelsOwnByPlaceOrByKind) {
  TestFolder folder;
  fs::create_directory_symlink("/proc/self", folder.path() / "to-proc");
  fs::create_directory(folder.path() / "proc");
  for (const fs::path& path :
       {fs::path("/proc"), fs::path("/proc/self/fd"), fs::path("/sys/kernel"), fs::path("/dev"),
        fs::path("/dev/shm"), folder.path() / "to-proc", fs::path("/tmp/../proc")})
    EXPECT_TRUE(isVirtualFolder(path)) << path;
  for (const fs::path& path :
       {folder.path(), folder.path() / "proc", fs::path("/"), fs::path("/proc/../tmp")})
    EXPECT_FALSE(isVirtualFolder(path)) << path;
}
