#include "run/book_folder.h"

#include <gtest/gtest.h>

TEST(BookFolder, IsTheProgramFoldersOutUnlessTheUserGaveAFullOne) {
  RunState state;
  state.programFolder = "/home/u/Fobrent";
  state.names = bookNamesOf("war.txt");
  EXPECT_EQ(bookFolderOf(state), "/home/u/Fobrent/out/war.txt");
  state.names = bookNamesOf("war.txt", "/media/card/books");
  EXPECT_EQ(bookFolderOf(state), "/media/card/books/war.txt");
}

TEST(BookFolder, IsShownAsTheUserWouldTypeIt) {
  struct Case {
    const char* folder;
    const char* home;
    const char* shown;
  };
  // The home is shortened to ~ with or without its own trailing slash, but a home of "/" or an
  // empty one leaves the path whole.
  for (const Case& c : std::initializer_list<Case>{
           {"/home/u/Fobrent/out/war.txt", "/home/u", "~/Fobrent/out/war.txt/"},
           {"/home/u/Fobrent/out/war.txt", "/home/u/", "~/Fobrent/out/war.txt/"},
           {"/home/u", "/home/u", "~/"},
           // Only whole folder names: /home/user is not under /home/u.
           {"/home/user/out/a", "/home/u", "/home/user/out/a/"},
           {"/srv/build/out/a b", "/home/u", "/srv/build/out/a b/"},
           {"/srv/out/a", "/", "/srv/out/a/"},
           {"/srv/out/a", "", "/srv/out/a/"},
       }) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(shownFolder(c.folder, c.home), c.shown);
  }
}

TEST(BookFolder, FollowsTheFinalSentence) {
  EXPECT_EQ(finalText("~/Fobrent/out/war.txt/"),
            "Обработка завершена.\n\rРезультат работы в папке ~/Fobrent/out/war.txt/");
}
