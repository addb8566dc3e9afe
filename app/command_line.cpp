#include "command_line.h"

namespace {

constexpr char kOut[] = "--out";
constexpr char kWindow[] = "--window";

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

CommandLine usageError(std::string error) {
  CommandLine command;
  command.action = CommandLine::Action::UsageError;
  command.error = std::move(error);
  return command;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  bool options = true;
  bool window = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!options || argument == "-" || !startsWith(argument, "-")) {
      command.files.push_back(argument);
    } else if (argument == "--") {
      options = false;
    } else if (argument == "-h" || argument == "--help") {
      command.action = CommandLine::Action::Help;
      return command;
    } else if (argument == "-v" || argument == "--version") {
      command.action = CommandLine::Action::Version;
      return command;
    } else if (argument == kWindow) {
      window = true;
    } else if (argument == "--best") {
      command.best = true;
    } else if (argument == kOut || startsWith(argument, std::string(kOut) + "=")) {
      if (argument == kOut && i + 1 < arguments.size()) command.outFolder = arguments[++i];
      if (argument != kOut) command.outFolder = argument.substr(sizeof kOut);
      if (command.outFolder.empty()) return usageError("после --out нужна папка");
    } else {
      return usageError("неизвестный параметр «" + argument + "»");
    }
  }
  if (arguments.empty()) return command;
  // The window's books are the dialog's, in the dialog's folder.
  if (window && !command.outFolder.empty()) return usageError("--window не сочетается с --out");
  if (window && command.best) return usageError("--window не сочетается с --best");
  if (window) {
    command.action = CommandLine::Action::Window;
    return command;
  }
  if (command.files.empty()) return usageError("не указан ни один файл");
  command.action = CommandLine::Action::Convert;
  return command;
}

std::string usageText() {
  return "Использование:\n"
         "  fobrent                                 выбрать файл в окне\n"
         "  fobrent --window ФАЙЛ...                сделать книги в окне, не выбирая файл\n"
         "  fobrent [--best] [--out ПАПКА] ФАЙЛ...  сделать книги без окна\n"
         "\n"
         "Каждый ФАЙЛ становится книгой: папкой out/КНИГА/ с КНИГА.jar и КНИГА.jad\n"
         "в папке программы (для установленной программы это ~/Fobrent/).\n"
         "\n"
         "Параметры:\n"
         "  --out ПАПКА    класть книги в ПАПКА/КНИГА/\n"
         "  --best         сжать сильнее всего: jar меньше, но делается дольше\n"
         "  --window       показать окно и сообщения, как после выбора файла;\n"
         "                 так открывает файлы пункт меню Fobrent\n"
         "  -h, --help     показать эту справку\n"
         "  -v, --version  показать версию\n"
         "\n"
         "Код выхода: 0, если сделаны все книги; 1, если какая-то не сделана;\n"
         "2, если неверна командная строка. В окне 1 значит ошибку, отказ даёт 0.\n";
}
