#include "fs/book_folder_look.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <functional>

#include "test_folder.h"

namespace fs = std::filesystem;

TEST(BookFolderLook, OnlyAFolderOfTheBooksOwnFilesIsABook) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::optional<std::string> why;  // none: a book that may be replaced
  };
  const auto files = [](std::vector<std::string> names) {
    return [names](const fs::path& f) {
      fs::create_directory(f);
      for (const std::string& name : names) writeBytes(f / name, "x");
    };
  };
  const Case cases[] = {
      {"one jar", files({"b.txt.jar", "b.txt.jad"}), std::nullopt},
      {"a jar alone", files({"b.txt.jar"}), "в папке нет «b.txt.jad»"},
      {"a descriptor alone", files({"b.txt.jad"}), "в папке нет «b.txt.jar»"},
      {"empty", files({}), "папка пуста"},
      {"a volume without its descriptor", files({"b.txt.1.jar", "b.txt.1.jad", "b.txt.2.jar"}),
       "в папке нет «b.txt.2.jad»"},
      {"volumes", files({"b.txt.1.jar", "b.txt.1.jad", "b.txt.12.jar", "b.txt.12.jad"}),
       std::nullopt},
      {"a file of the user's", files({"b.txt.jar", "b.txt.jad", "notes"}),
       "в папке есть другие файлы: «notes»"},
      {"many, named in order, the rest counted", files({"e", "d", "c", "b", "a", "b.txt.jar"}),
       "в папке есть другие файлы: «a», «b», «c» и ещё 2"},
      {"one jar and volumes", files({"b.txt.jar", "b.txt.1.jar"}),
       "в папке есть другие файлы: «b.txt.1.jar»"},
      {"no volume 0 or 01", files({"b.txt.0.jar", "b.txt.01.jad", "b.txt.1.lst"}),
       "в папке есть другие файлы: «b.txt.0.jar», «b.txt.01.jad», «b.txt.1.lst»"},
      {"another book's", files({"c.txt.jar", "b.txt.x.jar"}),
       "в папке есть другие файлы: «b.txt.x.jar», «c.txt.jar»"},
      {"a jar that is a folder", [](const fs::path& f) { fs::create_directories(f / "b.txt.jar"); },
       "в папке есть другие файлы: «b.txt.jar»"},
      {"a jar that is a link",
       [](const fs::path& f) {
         fs::create_directory(f);
         fs::create_symlink("/etc/passwd", f / "b.txt.jar");
       },
       "в папке есть другие файлы: «b.txt.jar»"},
      {"a link to a folder of the book's files",
       [&](const fs::path& f) {
         files({"b.txt.jar"})(f.parent_path() / "elsewhere");
         fs::create_directory_symlink("elsewhere", f);
       },
       "это ссылка"},
      {"a file", [](const fs::path& f) { writeBytes(f, "mine"); }, "это файл"},
      {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       "это не папка"},
      {"nothing", [](const fs::path&) {}, "её не проверить: Нет такого файла или каталога"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    const fs::path book = folder.path() / "b.txt";
    c.make(book);
    EXPECT_EQ(whyNotABook(AT_FDCWD, book, "b.txt.jar", "b.txt.jad"), c.why);
  }
}

TEST(BookFolderLook, AVolumeFileIsTheBooksNameANumberAndJarOrJad) {
  for (const char* name : {"war.txt.1.jar", "war.txt.9.jad", "war.txt.10.jar"})
    EXPECT_TRUE(namesVolumeFile(name, "war.txt.jar")) << name;
  for (const char* name : {"war.txt.jar", "war.txt.0.jar", "war.txt.01.jar", "war.txt.1.lst",
                           "war.txt..jar", "war.txt.1a.jar", "war.tx.1.jar", "peace.txt.1.jar"})
    EXPECT_FALSE(namesVolumeFile(name, "war.txt.jar")) << name;
}
