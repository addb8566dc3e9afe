#include "cli/command_line.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

namespace {

enum class Option { Help, Version, Quiet, Jobs, Out, Best, Force, MaxJar, Verbose, Window };
enum class Argument { None, Required, Optional };

struct LongOption {
  std::string_view name;
  Option option;
  Argument argument;
};

constexpr LongOption kLongOptions[] = {
    {"best", Option::Best, Argument::None},          {"force", Option::Force, Argument::None},
    {"help", Option::Help, Argument::None},          {"jobs", Option::Jobs, Argument::Optional},
    {"max-jar", Option::MaxJar, Argument::Required}, {"out", Option::Out, Argument::Required},
    {"quiet", Option::Quiet, Argument::None},        {"verbose", Option::Verbose, Argument::None},
    {"version", Option::Version, Argument::None},    {"window", Option::Window, Argument::None},
};

// Returns the long option name names, whole or by a prefix no other option shares; none for
// any other name.
const LongOption* findLongOption(std::string_view name) {
  const LongOption* found = nullptr;
  int prefixOf = 0;
  for (const LongOption& option : kLongOptions) {
    if (option.name == name) return &option;
    if (!name.empty() && option.name.starts_with(name)) {
      found = &option;
      ++prefixOf;
    }
  }
  return prefixOf == 1 ? found : nullptr;
}

// Returns the count text gives -j: 1 to kMaxJobs; none when it is no such number.
std::optional<int> jobsCount(const std::string& text) {
  int count = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (ec != std::errc() || end != text.data() + text.size() || count < 1 || count > kMaxJobs)
    return std::nullopt;
  return count;
}

bool startsWithDigit(const std::string& word) {
  return !word.empty() && std::isdigit(static_cast<unsigned char>(word[0]));
}

// Reads the arguments in order, as GNU programs do: options anywhere, clusters of short ones,
// "--" ending them.
class Reader {
 public:
  explicit Reader(const std::vector<std::string>& arguments) : words_(arguments) {}

  CommandLine read() {
    while (next_ < words_.size()) {
      const std::string& word = words_[next_++];
      if (word == "--") {
        while (next_ < words_.size()) command_.files.push_back(words_[next_++]);
      } else if (word.starts_with("--")) {
        readLong(word);
      } else if (word.size() > 1 && word[0] == '-') {
        readShort(word);
      } else {
        command_.files.push_back(word);
      }
    }
    return finish();
  }

 private:
  void readLong(const std::string& word) {
    const size_t equals = word.find('=');
    const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
    const LongOption* option = findLongOption(name);
    if (option == nullptr || (option->argument == Argument::None && equals != std::string::npos))
      return unknown(word, word);
    std::optional<std::string> value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (option->argument == Argument::Required && next_ < words_.size()) {
      value = words_[next_++];
    } else if (option->argument == Argument::Optional && next_ < words_.size() &&
               startsWithDigit(words_[next_])) {
      value = words_[next_++];
    }
    take(option->option, value);
  }

  // A cluster such as -qj4 or -od: an option that takes a value takes the rest of it.
  void readShort(const std::string& word) {
    for (size_t i = 1; i < word.size(); ++i) {
      const std::string rest = word.substr(i + 1);
      switch (word[i]) {
        case 'h':
          take(Option::Help, std::nullopt);
          break;
        case 'v':
          take(Option::Version, std::nullopt);
          break;
        case 'q':
          take(Option::Quiet, std::nullopt);
          break;
        case 'j':
          if (!rest.empty()) return take(Option::Jobs, rest);
          if (next_ < words_.size() && startsWithDigit(words_[next_]))
            return take(Option::Jobs, words_[next_++]);
          return take(Option::Jobs, std::nullopt);
        case 'o':
          if (!rest.empty()) return take(Option::Out, rest, "-o");
          if (next_ < words_.size()) return take(Option::Out, words_[next_++], "-o");
          return take(Option::Out, std::nullopt, "-o");
        default:
          return unknown(std::string("-") + word[i], word);
      }
    }
  }

  void take(Option option, const std::optional<std::string>& value, const char* as = "--out") {
    switch (option) {
      case Option::Help:
        wins(CommandLine::Action::Help);
        break;
      case Option::Version:
        wins(CommandLine::Action::Version);
        break;
      case Option::Quiet:
        command_.quiet = true;
        break;
      case Option::Best:
        command_.best = true;
        break;
      case Option::Force:
        command_.force = true;
        break;
      case Option::Verbose:
        command_.verbose = true;
        break;
      case Option::Window:
        window_ = true;
        break;
      case Option::Jobs:
        takeJobs(value);
        break;
      case Option::Out:
        command_.outFolder = value.value_or("");
        if (command_.outFolder.empty()) fail(std::string("после ") + as + " нужна папка");
        break;
      case Option::MaxJar:
        takeMaxJar(value);
        break;
    }
  }

  void takeJobs(const std::optional<std::string>& count) {
    jobsGiven_ = true;
    if (!count) {
      command_.jobs = 0;
    } else if (std::optional<int> jobs = jobsCount(*count)) {
      command_.jobs = *jobs;
    } else {
      fail("после -j нужно число книг от 1 до " + std::to_string(kMaxJobs) + ", а не «" + *count +
           "»");
    }
  }

  void takeMaxJar(const std::optional<std::string>& size) {
    if (!size) return fail("после --max-jar нужен размер");
    command_.maxJar = parseJarSize(*size);
    if (command_.maxJar == 0)
      fail("неверный размер после --max-jar: «" + *size +
           "» (нужно число байт, можно с K или M: 300K, 1M)");
  }

  void wins(CommandLine::Action action) {
    if (!wins_) wins_ = action;
  }

  void fail(std::string error) {
    if (error_.empty()) error_ = std::move(error);
  }

  // An unknown option makes the command line wrong whatever else it asks: a file whose name
  // starts with "-" may have been meant, and help or the version would hide that.
  void unknown(const std::string& option, const std::string& word) {
    if (!unknown_.empty()) return;
    unknown_ = "неизвестный параметр «" + option + "»";
    if (option != word) unknown_ += " в «" + word + "»";
    unknown_ += "\nЕсли это файл, укажите его после --: fobrent -- " + word;
  }

  CommandLine usageError(std::string error) {
    CommandLine command;
    command.action = CommandLine::Action::UsageError;
    command.error = std::move(error);
    return command;
  }

  CommandLine finish() {
    if (!unknown_.empty()) return usageError(unknown_);
    if (wins_) {
      command_.action = *wins_;
      return command_;
    }
    if (!error_.empty()) return usageError(error_);
    // The window's books are the dialog's, in the dialog's folder, and it prints nothing.
    if (window_) {
      const char* other = !command_.outFolder.empty() ? "--out"
                          : command_.best             ? "--best"
                          : command_.quiet            ? "--quiet"
                          : jobsGiven_                ? "--jobs"
                          : command_.force            ? "--force"
                          : command_.maxJar != 0      ? "--max-jar"
                          : command_.verbose          ? "--verbose"
                                                      : nullptr;
      if (other != nullptr) return usageError(std::string("--window не сочетается с ") + other);
      command_.action = CommandLine::Action::Window;
      return command_;
    }
    if (command_.files.empty()) return usageError("не указан ни один файл");
    command_.action = CommandLine::Action::Convert;
    return command_;
  }

  const std::vector<std::string>& words_;
  size_t next_ = 0;
  CommandLine command_;
  bool window_ = false;
  bool jobsGiven_ = false;
  std::optional<CommandLine::Action> wins_;
  std::string error_;
  std::string unknown_;
};

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return CommandLine();
  return Reader(arguments).read();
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
         "  fobrent [-q] [-j [N]] [--force] [--best] [-o ПАПКА] [--max-jar РАЗМЕР] ФАЙЛ...\n"
         "                                               сделать книги без окна\n"
         "\n"
         "Каждый ФАЙЛ (текст, FB2, EPUB, HTML, DOCX или ODT) становится книгой: папкой\n"
         "out/КНИГА/ с КНИГА.jar и КНИГА.jad в папке программы (для установленной\n"
         "программы это ~/Fobrent/).\n"
         "\n"
         "Параметры:\n"
         "  -o, --out ПАПКА  класть книги в ПАПКА/КНИГА/\n"
         "  --best         сжать сильнее всего: jar меньше, но делается дольше\n"
         "  -q, --quiet    сообщать только об ошибках и отказах\n"
         "  -j, --jobs N   делать N книг сразу (без N: по числу ядер; обычно одну)\n"
         "  --force        заменить книгу, что уже есть; старая остаётся, пока новая\n"
         "                 не готова. Заменяется только папка книги: с КНИГА.jar\n"
         "                 и КНИГА.jad или с томами КНИГА.1.jar, КНИГА.1.jad...\n"
         "  --max-jar РАЗМЕР  делить книгу на тома по целым абзацам, каждый jar\n"
         "                 не больше РАЗМЕР байт (300K, 1M: K = 1024, M = 1048576);\n"
         "                 без него — размер, выбранный в окне (~/.config/fobrent/fobrent.conf)\n"
         "  --verbose      называть в сообщениях об ошибках их вид и шаг работы\n"
         "  --window       показать окно и сообщения, как после выбора файла;\n"
         "                 так открывает файлы пункт меню Fobrent\n"
         "  -h, --help     показать эту справку\n"
         "  -v, --version  показать версию\n"
         "  --             дальше только файлы, даже если имя начинается с «-»\n"
         "\n"
         "Код выхода: 0, если сделаны все книги; 1, если какая-то не сделана;\n"
         "2, если неверна командная строка. С --window так же; без файлов (в окне\n"
         "выбора) 1 значит ошибку, отказ даёт 0.\n";
}
