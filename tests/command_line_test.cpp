#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace {

using Action = CommandLine::Action;

// Rows fill these fields by position, so the order here is part of the tables. A row that sets a
// late field must spell out the ones before it: the jobs rows give quiet as false just to reach
// jobs. The defaults are what a command line without those options yields, one job among them.
struct Case {
  const char* name;
  std::vector<std::string> arguments;
  Action action;
  std::vector<std::string> files;
  std::string outFolder;
  bool best;
  bool quiet = false;
  int jobs = 1;
  bool force = false;
};

}  // namespace

TEST(CommandLine, ReadsWhatTheArgumentsAskFor) {
  const std::string badUtf8 = "\xff\xfe книга.txt";
  for (const Case& c : std::initializer_list<Case>{
           {"nothing: the dialog", {}, Action::Dialog, {}, "", false},
           {"files", {"a.txt", "b.txt"}, Action::Convert, {"a.txt", "b.txt"}, "", false},
           {"bytes kept", {badUtf8}, Action::Convert, {badUtf8}, "", false},
           {"out and best anywhere",
            {"a", "--out", "d", "--best", "b"},
            Action::Convert,
            {"a", "b"},
            "d",
            true},
           {"out=", {"--out=/x/y", "a"}, Action::Convert, {"a"}, "/x/y", false},
           {"the last out", {"--out", "d", "--out", "e", "a"}, Action::Convert, {"a"}, "e", false},
           {"a folder named like an option",
            {"--out", "--best", "a"},
            Action::Convert,
            {"a"},
            "--best",
            false},
           {"-- ends options",
            {"--", "--best", "-h"},
            Action::Convert,
            {"--best", "-h"},
            "",
            false},
           {"- is a file", {"-"}, Action::Convert, {"-"}, "", false},
           {"help", {"--help"}, Action::Help, {}, "", false},
           {"-h after a file", {"a", "-h"}, Action::Help, {"a"}, "", false},
           {"help wins over a missing folder", {"--help", "--out"}, Action::Help, {}, "", false},
           {"window with files", {"--window", "a", "b"}, Action::Window, {"a", "b"}, "", false},
           {"window after the files", {"a", "--window"}, Action::Window, {"a"}, "", false},
           {"window alone: the dialog's run", {"--window"}, Action::Window, {}, "", false},
           {"window and --", {"--window", "--", "-a"}, Action::Window, {"-a"}, "", false},
           {"-- makes --window a file",
            {"--", "--window"},
            Action::Convert,
            {"--window"},
            "",
            false},
           {"help wins over window", {"--window", "a", "--help"}, Action::Help, {"a"}, "", false},
           {"version", {"--version"}, Action::Version, {}, "", false},
           {"-v", {"-v"}, Action::Version, {}, "", false},
           {"quiet", {"-q", "a", "--quiet"}, Action::Convert, {"a"}, "", false, true},
           {"short options grouped", {"-qh"}, Action::Help, {}, "", false, true},
           {"-j alone: every core",
            {"-j", "a", "b"},
            Action::Convert,
            {"a", "b"},
            "",
            false,
            false,
            0},
           {"-j N", {"-j", "4", "a"}, Action::Convert, {"a"}, "", false, false, 4},
           {"-jN", {"a", "-j12"}, Action::Convert, {"a"}, "", false, false, 12},
           {"--jobs N", {"--jobs", "3", "a"}, Action::Convert, {"a"}, "", false, false, 3},
           {"--jobs=N", {"--jobs=2", "a"}, Action::Convert, {"a"}, "", false, false, 2},
           {"--jobs alone, last", {"a", "--jobs"}, Action::Convert, {"a"}, "", false, false, 0},
           {"-j before --", {"-j", "--", "4"}, Action::Convert, {"4"}, "", false, false, 0},
           {"-j grouped", {"-qj", "a"}, Action::Convert, {"a"}, "", false, true, 0},
           {"-j 1024", {"-j", "1024", "a"}, Action::Convert, {"a"}, "", false, false, 1024},
           {"force", {"--force", "a"}, Action::Convert, {"a"}, "", false, false, 1, true},
           {"a unique prefix of a long option",
            {"--ou", "d", "--be", "a"},
            Action::Convert,
            {"a"},
            "d",
            true},
           {"-o DIR", {"-o", "d", "a"}, Action::Convert, {"a"}, "d", false},
           {"-oDIR in a cluster", {"-qod", "a"}, Action::Convert, {"a"}, "d", false, true},
           {"-o takes a word like an option",
            {"-o", "-q", "a"},
            Action::Convert,
            {"a"},
            "-q",
            false},
       }) {
    SCOPED_TRACE(c.name);
    CommandLine command = parseCommandLine(c.arguments);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.files, c.files);
    EXPECT_EQ(command.outFolder, c.outFolder);
    EXPECT_EQ(command.best, c.best);
    EXPECT_EQ(command.quiet, c.quiet);
    EXPECT_EQ(command.jobs, c.jobs);
    EXPECT_EQ(command.force, c.force);
  }
  EXPECT_TRUE(parseCommandLine({"--verbose", "a"}).verbose);
  EXPECT_FALSE(parseCommandLine({"a"}).verbose);
}

// Returns the error for an unknown option in word, and the way to name a file like it.
std::string unknown(const std::string& option, const std::string& word) {
  return "неизвестный параметр «" + option + "»" + (option == word ? "" : " в «" + word + "»") +
         "\nЕсли это файл, укажите его после --: fobrent -- " + word;
}

TEST(CommandLine, UsageErrorsSayWhatIsWrong) {
  struct Error {
    std::vector<std::string> arguments;
    std::string error;
  };
  for (const Error& e : std::initializer_list<Error>{
           {{"--bogus", "a"}, unknown("--bogus", "--bogus")},
           {{"-x"}, unknown("-x", "-x")},
           // Whatever else a cluster holds, and help or the version beside it.
           {{"-dash.txt"}, unknown("-d", "-dash.txt")},
           {{"-hist.txt"}, unknown("-i", "-hist.txt")},
           {{"-vremya.txt"}, unknown("-r", "-vremya.txt")},
           {{"--help", "--bogus"}, unknown("--bogus", "--bogus")},
           {{"-x", "--version"}, unknown("-x", "-x")},
           {{"-q", "-xa", "-yb"}, unknown("-x", "-xa")},
           {{"--ver", "a"}, unknown("--ver", "--ver")},
           {{"-o"}, "после -o нужна папка"},
           {{"-o", "", "a"}, "после -o нужна папка"},
           {{"--window", "--verbose", "a"}, "--window не сочетается с --verbose"},
           {{"a", "--out"}, "после --out нужна папка"},
           {{"--out=", "a"}, "после --out нужна папка"},
           {{"--out", "", "a"}, "после --out нужна папка"},
           {{"--best"}, "не указан ни один файл"},
           {{"--out", "d"}, "не указан ни один файл"},
           {{"--"}, "не указан ни один файл"},
           {{"--window", "--out", "d", "a"}, "--window не сочетается с --out"},
           {{"--out=d", "--window"}, "--window не сочетается с --out"},
           {{"--best", "--window", "a"}, "--window не сочетается с --best"},
           {{"--window", "--bogus", "a"}, unknown("--bogus", "--bogus")},
           {{"-q", "--window", "a"}, "--window не сочетается с --quiet"},
           {{"-qx", "a"}, unknown("-x", "-qx")},
           {{"--best", "-xq", "a"}, unknown("-x", "-xq")},
           {{"--best=yes", "a"}, unknown("--best=yes", "--best=yes")},
           {{"--bogus", "--out"}, unknown("--bogus", "--bogus")},
           {{"-j", "0", "a"}, "после -j нужно число книг от 1 до 1024, а не «0»"},
           {{"-jx", "a"}, "после -j нужно число книг от 1 до 1024, а не «x»"},
           {{"--jobs=x", "a"}, "после -j нужно число книг от 1 до 1024, а не «x»"},
           {{"-j", "4x", "a"}, "после -j нужно число книг от 1 до 1024, а не «4x»"},
           {{"-j", "1025", "a"}, "после -j нужно число книг от 1 до 1024, а не «1025»"},
           {{"--jobs=", "a"}, "после -j нужно число книг от 1 до 1024, а не «»"},
           {{"-j", "4"}, "не указан ни один файл"},
           {{"--window", "-j", "a"}, "--window не сочетается с --jobs"},
           {{"--window", "-j1", "a"}, "--window не сочетается с --jobs"},
           {{"--force", "--window", "a"}, "--window не сочетается с --force"},
           {{"a", "--max-jar"}, "после --max-jar нужен размер"},
           {{"--max-jar", "300X", "a"},
            "неверный размер после --max-jar: «300X» (нужно число байт, можно с K или M: 300K, "
            "1M)"},
           {{"--max-jar=0", "a"},
            "неверный размер после --max-jar: «0» (нужно число байт, можно с K или M: 300K, 1M)"},
           {{"--max-jar", "1M", "--window", "a"}, "--window не сочетается с --max-jar"},
       }) {
    SCOPED_TRACE(e.arguments.front());
    CommandLine command = parseCommandLine(e.arguments);
    EXPECT_EQ(command.action, Action::UsageError);
    EXPECT_EQ(command.error, e.error);
  }
}

TEST(CommandLine, JarSizesTakeKAndM) {
  // The result 0 stands for a refused text, which is why "0" itself shares it. K multiplies by
  // 1024 and M by 1048576, so 300K is 300 * 1024 = 307200. 4096M would be 4294967296, one more
  // than 32 unsigned bits hold, and is refused rather than wrapped round.
  const std::pair<const char*, int64_t> cases[] = {
      {"300K", 307200}, {"1M", 1048576}, {"2m", 2097152}, {"65536", 65536},   {"100k", 102400},
      {"", 0},          {"K", 0},        {"1.5M", 0},     {"-1M", 0},         {"1MB", 0},
      {"0", 0},         {" 1M", 0},      {"4096M", 0},    {"99999999999", 0},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(parseJarSize(text), bytes) << text;
  EXPECT_EQ(parseCommandLine({"--max-jar", "300K", "a"}).maxJar, 307200);
  // Without the option maxJar is 0, a value that no accepted size can have, so it can mean that no
  // size was asked for.
  EXPECT_EQ(parseCommandLine({"a"}).maxJar, 0);
}

TEST(CommandLine, UsageTextNamesEveryOption) {
  for (const char* option :
       {"-o, --out", "--best", "--quiet", "--jobs", "--force", "--max-jar", "--verbose", "--window",
        "--help", "--version", "  --  ", "~/Fobrent/"})
    EXPECT_NE(usageText().find(option), std::string::npos) << option;
}
