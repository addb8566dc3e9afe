#include "command_line.h"

#include <getopt.h>

#include <cctype>
#include <charconv>
#include <optional>

namespace {

enum Option {
  kHelp = 'h',
  kJobs = 'j',
  kQuiet = 'q',
  kVersion = 'v',
  // Long options alone, past every character: getopt's optopt then tells them from short ones.
  kForce = 256,
  kBest,
  kMaxJar,
  kOut,
  kWindow,
};

constexpr option kOptions[] = {
    {"best", no_argument, nullptr, kBest},
    {"force", no_argument, nullptr, kForce},
    {"help", no_argument, nullptr, kHelp},
    {"jobs", optional_argument, nullptr, kJobs},
    {"max-jar", required_argument, nullptr, kMaxJar},
    {"out", required_argument, nullptr, kOut},
    {"quiet", no_argument, nullptr, kQuiet},
    {"version", no_argument, nullptr, kVersion},
    {"window", no_argument, nullptr, kWindow},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' has a missing argument reported apart from an unknown option.
constexpr char kShortOptions[] = ":hj::qv";

CommandLine usageError(std::string error) {
  CommandLine command;
  command.action = CommandLine::Action::UsageError;
  command.error = std::move(error);
  return command;
}

// Returns the option getopt_long just refused; last is the argument it last took.
std::string unknownOption(const std::string& last) {
  // A long option is its whole word; a short one may stand in a group such as -xq, and then
  // the word getopt still stands at may be the one before.
  if (optopt == 0 || optopt >= kForce) return last;
  return std::string("-") + static_cast<char>(optopt);
}

// Returns the count text gives -j: 1 to kMaxJobs; none when it is no such number.
std::optional<int> jobsCount(const std::string& text) {
  int count = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (ec != std::errc() || end != text.data() + text.size() || count < 1 || count > kMaxJobs)
    return std::nullopt;
  return count;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  if (arguments.empty()) return command;
  // getopt_long permutes its argv, so it gets copies; the program's name comes first.
  std::vector<std::string> words = arguments;
  words.insert(words.begin(), "fobrent");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  bool window = false;
  bool jobsGiven = false;
  std::string error;
  std::optional<CommandLine::Action> wins;
  optind = 0;  // a fresh scan, for every call
  opterr = 0;
  for (int c; (c = getopt_long(static_cast<int>(words.size()), argv.data(), kShortOptions, kOptions,
                               nullptr)) != -1;) {
    switch (c) {
      case kHelp:
        if (!wins) wins = CommandLine::Action::Help;
        break;
      case kVersion:
        if (!wins) wins = CommandLine::Action::Version;
        break;
      case kWindow:
        window = true;
        break;
      case kBest:
        command.best = true;
        break;
      case kQuiet:
        command.quiet = true;
        break;
      case kForce:
        command.force = true;
        break;
      case kJobs: {
        jobsGiven = true;
        const char* count = optarg;
        // "-j 4" as well as "-j4": getopt takes an optional argument only when it is attached.
        if (count == nullptr && optind < static_cast<int>(words.size()) &&
            std::isdigit(static_cast<unsigned char>(argv[optind][0])))
          count = argv[optind++];
        if (count == nullptr) {
          command.jobs = 0;
        } else if (std::optional<int> jobs = jobsCount(count)) {
          command.jobs = *jobs;
        } else if (error.empty()) {
          error = "после -j нужно число книг от 1 до " + std::to_string(kMaxJobs) + ", а не «" +
                  count + "»";
        }
        break;
      }
      case kOut:
        command.outFolder = optarg;
        if (command.outFolder.empty() && error.empty()) error = "после --out нужна папка";
        break;
      case kMaxJar:
        command.maxJar = parseJarSize(optarg);
        if (command.maxJar == 0 && error.empty())
          error = "неверный размер после --max-jar: «" + std::string(optarg) +
                  "» (нужно число байт, можно с K или M: 300K, 1M)";
        break;
      case ':':
        if (error.empty())
          error = optopt == kMaxJar ? "после --max-jar нужен размер" : "после --out нужна папка";
        break;
      default:
        if (error.empty()) error = "неизвестный параметр «" + unknownOption(argv[optind - 1]) + "»";
        break;
    }
  }
  for (int i = optind; i < static_cast<int>(words.size()); ++i) command.files.push_back(argv[i]);

  if (wins) {
    command.action = *wins;
    return command;
  }
  if (!error.empty()) return usageError(error);
  // The window's books are the dialog's, in the dialog's folder, and it prints nothing.
  if (window && !command.outFolder.empty()) return usageError("--window не сочетается с --out");
  if (window && command.best) return usageError("--window не сочетается с --best");
  if (window && command.quiet) return usageError("--window не сочетается с --quiet");
  if (window && jobsGiven) return usageError("--window не сочетается с --jobs");
  if (window && command.force) return usageError("--window не сочетается с --force");
  if (window && command.maxJar != 0) return usageError("--window не сочетается с --max-jar");
  if (window) {
    command.action = CommandLine::Action::Window;
    return command;
  }
  if (command.files.empty()) return usageError("не указан ни один файл");
  command.action = CommandLine::Action::Convert;
  return command;
}

int64_t parseJarSize(const std::string& text) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Past 2 GB no jar can be: the book itself is smaller.
  if (digits == 0 || digits > 10) return 0;
  int64_t size = std::stoll(text.substr(0, digits));
  const std::string unit = text.substr(digits);
  if (unit == "K" || unit == "k")
    size *= 1024;
  else if (unit == "M" || unit == "m")
    size *= 1048576;
  else if (!unit.empty())
    return 0;
  return size > INT32_MAX ? 0 : size;
}

std::string usageText() {
  return "Использование:\n"
         "  fobrent                                      выбрать файл в окне\n"
         "  fobrent --window ФАЙЛ...                     сделать книги в окне, не выбирая файл\n"
         "  fobrent [-q] [-j [N]] [--force] [--best] [--out ПАПКА] [--max-jar РАЗМЕР] ФАЙЛ...\n"
         "                                               сделать книги без окна\n"
         "\n"
         "Каждый ФАЙЛ становится книгой: папкой out/КНИГА/ с КНИГА.jar и КНИГА.jad\n"
         "в папке программы (для установленной программы это ~/Fobrent/).\n"
         "\n"
         "Параметры:\n"
         "  --out ПАПКА    класть книги в ПАПКА/КНИГА/\n"
         "  --best         сжать сильнее всего: jar меньше, но делается дольше\n"
         "  -q, --quiet    сообщать только об ошибках и отказах\n"
         "  -j, --jobs N   делать N книг сразу (без N: по числу ядер; обычно одну)\n"
         "  --force        заменить книгу, что уже есть; старая остаётся, пока новая\n"
         "                 не готова. Заменяется только папка книги с КНИГА.jar и КНИГА.jad\n"
         "  --max-jar РАЗМЕР  делить книгу на тома по целым абзацам, каждый jar\n"
         "                 не больше РАЗМЕР байт (300K, 1M: K = 1024, M = 1048576)\n"
         "  --window       показать окно и сообщения, как после выбора файла;\n"
         "                 так открывает файлы пункт меню Fobrent\n"
         "  -h, --help     показать эту справку\n"
         "  -v, --version  показать версию\n"
         "\n"
         "Код выхода: 0, если сделаны все книги; 1, если какая-то не сделана;\n"
         "2, если неверна командная строка. С --window так же; без файлов (в окне\n"
         "выбора) 1 значит ошибку, отказ даёт 0.\n";
}
