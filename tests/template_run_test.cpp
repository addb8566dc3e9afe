// The run's use of the template: checked before the cut, its identity in every descriptor.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "fake_run_ui.h"
#include "fs/run_error.h"
#include "run/run.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// Sets up a program folder without a template and a source book beside it. Each test places the
// template it wants and then calls convert, so what the program folder holds afterwards shows what
// the run wrote.
class TemplateRun : public ::testing::Test {
 protected:
  void SetUp() override {
    program = folder.path() / "program";
    fs::create_directories(program);
    source = folder.path() / "war.txt";
    writeBytes(source, sampleBytes(40000));
  }

  // Runs one conversion of source; returns the error it ended with, or none.
  std::optional<RunError> convert() {
    // State and UI are new for each call, so the step and the stages checked below belong to this
    // run alone.
    RunState state;
    state.programFolder = program;
    state.templateFile = program / "Fobrent.jar";
    FakeRunUi ui(source.string());
    try {
      runConversion(ui, state);
    } catch (const RunError& e) {
      // Reached only when the run fails. Every test that gets an error back thereby also checks
      // that it came at the template's step, with a single stage shown.
      EXPECT_EQ(state.step, 12) << "the template's own step";
      EXPECT_EQ(ui.stages.size(), 1u) << "ended before the cut";
      return e;
    }
    return std::nullopt;
  }

  TestFolder folder;
  fs::path program;
  fs::path source;
};

TEST_F(TemplateRun, MissingTemplateIsRefusedBeforeAnythingIsWritten) {
  std::optional<RunError> error = convert();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), "FileCopyError");
  EXPECT_EQ(error->code(), ENOENT);
  EXPECT_EQ(std::string(error->what()), "Не удалось открыть шаблон «" +
                                            (program / "Fobrent.jar").string() +
                                            "»: Нет такого файла или каталога");
  EXPECT_EQ(namesIn(program), std::set<std::string>{});
}

TEST_F(TemplateRun, DamagedTemplateIsRefusedBeforeAnythingIsWritten) {
  writeTemplate(program / "Fobrent.jar");
  std::string bytes = readBytes(program / "Fobrent.jar");
  // 16 bytes inside the manifest's deflated data, the length kept.
  const auto field = [&](size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
  };
  // The manifest is the first entry, so its local header starts at byte 0. That header has 30
  // fixed bytes, with the name's length at 26 and the extra field's at 28; the data follows both.
  // A 20-byte name and no extra field would give 50.
  const size_t data = 30 + field(26) + field(28);
  for (size_t i = data + 40; i < data + 56; ++i) bytes[i] = static_cast<char>(~bytes[i]);
  writeBytes(program / "Fobrent.jar", bytes);

  std::optional<RunError> error = convert();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), "FileCopyError");
  // The damage is found in the data, not reported by the system, so there is no errno.
  EXPECT_EQ(error->code(), 0);
  EXPECT_EQ(std::string(error->what()),
            "Шаблон «" + (program / "Fobrent.jar").string() +
                "» повреждён: META-INF/MANIFEST.MF: Zlib error: data error");
  EXPECT_EQ(namesIn(program), std::set<std::string>{"Fobrent.jar"});
  EXPECT_EQ(readBytes(program / "Fobrent.jar"), bytes) << "the template is only read";
}

TEST_F(TemplateRun, DescriptorFollowsTheTemplatesManifest) {
  writeTemplate(program / "Fobrent.jar",
                "Manifest-Version: 1.0\r\nMIDlet-1: Other, /icons/o.png, org.Other\r\n"
                "MIDlet-Name: Other\r\nMIDlet-Vendor: Somebody Else\r\nMIDlet-Version: 3.4.5\r\n"
                "MicroEdition-Profile: MIDP-2.0\r\n\r\n");
  ASSERT_FALSE(convert());
  const fs::path book = program / "out" / "war.txt";
  const std::string jar = readBytes(book / "war.txt.jar");
  // The first line, the vendor and the version come from the template's manifest. The name is the
  // book's, not the template's "Other", the size is that of the finished jar, and the MicroEdition
  // line is not carried over.
  EXPECT_EQ(readBytes(book / "war.txt.jad"),
            "MIDlet-1: Other, /icons/o.png, org.Other\n"
            "MIDlet-Jar-Size: " +
                std::to_string(jar.size()) +
                "\n"
                "MIDlet-Jar-URL: war.txt.jar\n"
                "MIDlet-Name: war.txt\n"
                "MIDlet-Vendor: Somebody Else\n"
                "MIDlet-Version: 3.4.5\n"
                "\r\n");
}

}  // namespace
