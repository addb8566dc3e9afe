#include "run/program_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "fs/run_error.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and puts the old value back after it.
class ScopedEnv {
 public:
  // A null value removes the variable. The old value is copied before the change because setenv
  // and unsetenv may invalidate the pointer getenv returned; the name is kept as a bare pointer
  // and must outlive the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(ProgramPlace, DependsOnWhereTheTemplateLies) {
  struct Case {
    const char* name;
    const char* folder;  // the program's folder, under the prefix
    bool beside;         // a template beside the program
    bool share;          // the folder share/fobrent
    bool installed;      // a template in it
    bool expectInstalled;
  };
  // The cases fit one order of choice: a template beside the program makes it a copied folder,
  // even in bin. Without one, it counts as installed if it lies in bin or if share/fobrent holds a
  // template; a missing template there does not turn a program in bin into a copy.
  for (const Case& c : {
           Case{"build or copied folder", "build", true, false, false, false},
           Case{"installed", "bin", false, true, true, true},
           Case{"a copy beside an installed one", "bin", true, true, true, false},
           Case{"installed, its template gone", "bin", false, true, false, true},
           Case{"installed, share/fobrent gone", "bin", false, false, false, true},
           Case{"installed elsewhere than bin", "games", false, true, true, true},
           Case{"a copy without its template", "copy", false, false, false, false},
       }) {
    SCOPED_TRACE(c.name);
    TestFolder folder;
    const fs::path own = folder.path() / "usr" / c.folder;
    const fs::path share = folder.path() / "usr" / "share" / "fobrent";
    fs::create_directories(own);
    if (c.share) fs::create_directories(share);
    if (c.beside) writeTemplate(own / "Fobrent.jar");
    if (c.installed) writeTemplate(share / "Fobrent.jar");

    ProgramPlace place = findProgramPlace(own / "fobrent", "/home/reader");

    EXPECT_EQ(place.installed, c.expectInstalled);
    if (c.expectInstalled) {
      EXPECT_EQ(place.folder, fs::path("/home/reader/Fobrent")) << "never the program's own";
      EXPECT_EQ(place.templateFile, share / "Fobrent.jar");
    } else {
      EXPECT_EQ(place.folder, own);
      EXPECT_EQ(place.templateFile, own / "Fobrent.jar");
    }
  }
}

TEST(ProgramPlace, InstalledCopyMakesItsFolderOnce) {
  TestFolder folder;
  const ProgramPlace place{folder.path() / "Fobrent", "/usr/share/fobrent/Fobrent.jar", true};
  prepareProgramPlace(place);
  EXPECT_TRUE(fs::is_directory(place.folder));
  writeBytes(place.folder / "kept", "x");
  // The second call finds the folder in place and must neither fail nor empty it.
  prepareProgramPlace(place);
  EXPECT_EQ(readBytes(place.folder / "kept"), "x");
}

TEST(ProgramPlace, CopiedFolderIsNeverMade) {
  TestFolder folder;
  prepareProgramPlace({folder.path() / "gone", folder.path() / "gone" / "Fobrent.jar", false});
  EXPECT_FALSE(fs::exists(folder.path() / "gone"));
}

TEST(ProgramPlace, NoUsableHomeIsAFolderError) {
  TestFolder folder;
  // A relative path, as an empty home would give, and a folder whose parent does not exist: the
  // parent must not be created along the way.
  for (const fs::path& bad : {fs::path("Fobrent"), folder.path() / "no-such-home" / "Fobrent"}) {
    SCOPED_TRACE(bad);
    try {
      prepareProgramPlace({bad, "/usr/share/fobrent/Fobrent.jar", true});
      FAIL() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), "FolderError");
    }
  }
}

TEST(ProgramPlace, HomeComesFromHomeThenThePasswordEntry) {
  {
    ScopedEnv home("HOME", "/somewhere/else");
    EXPECT_EQ(homeFolder(), fs::path("/somewhere/else"));
  }
  // The block above has ended, so its HOME is already put back before this one removes the
  // variable.
  ScopedEnv home("HOME", nullptr);
  EXPECT_FALSE(homeFolder().empty());
  EXPECT_TRUE(homeFolder().is_absolute());
}
