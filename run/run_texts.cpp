#include "run/run_texts.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

constexpr char kErrorCaption[] = "Ошибка!!!";

// In the order of Message.
constexpr MessageText kMessages[] = {
    {"Не удалось найти исходный файл", kErrorCaption, false},
    {"Книга с таким именем уже существует", kErrorCaption, false},
    {"Имя исходного файла содержит управляющие символы", kErrorCaption, true},
    {"Слишком длинное имя исходного файла", kErrorCaption, true},
    {"Исходный файл слишком велик: книга должна быть меньше 2 ГБ", kErrorCaption, true},
    {"Папкой книги стал бы сам исходный файл.\nУкажите для книг другую папку", kErrorCaption, true},
    {"Исходный файл не сообщает свой размер (так бывает с файлами из /proc).\n"
     "Скопируйте его в обычный файл",
     kErrorCaption, true},
    {"Этот файл — не книга", kErrorCaption, true},
    {"Не удалось прочитать документ", kErrorCaption, true},
    // As the message has always read, LF before CR; the book's folder follows it.
    {"Обработка завершена.\n\rРезультат работы в папке ", "Fobrent", false},
};
static_assert(std::size(kMessages) == static_cast<size_t>(Message::Done) + 1,
              "one text for every message");

constexpr int64_t kKilo = 1024;
constexpr int64_t kMega = 1048576;

// Returns a / b rounded up.
int64_t ceilDivide(int64_t a, int64_t b) { return (a + b - 1) / b; }

// Returns size in tenths of a megabyte, rounded up, as "1,2".
std::string megabytes(int64_t bytes) {
  const int64_t tenths = ceilDivide(bytes * 10, kMega);
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

}  // namespace

MessageText messageText(Message message) { return kMessages[static_cast<size_t>(message)]; }

bool failsRun(Message message) {
  return message == Message::NotABook || message == Message::UnreadableDocument;
}

std::string finalText(const std::string& folder) {
  return messageText(Message::Done).text + folder;
}

std::string sizeText(int64_t bytes) {
  if (bytes < kKilo) return std::to_string(bytes) + " байт";
  if (bytes < kMega) return std::to_string(ceilDivide(bytes, kKilo)) + " КБ";
  if (bytes % kMega == 0) return std::to_string(bytes / kMega) + " МБ";
  return megabytes(bytes) + " МБ";
}

const char* volumesWord(size_t count) {
  if (count % 100 >= 11 && count % 100 <= 14) return "томов";
  if (count % 10 == 1) return "том";
  if (count % 10 >= 2 && count % 10 <= 4) return "тома";
  return "томов";
}

std::string jarSizeLine(const std::vector<int64_t>& sizes) {
  if (sizes.empty()) return "";
  if (sizes.size() == 1) return "jar " + sizeText(sizes[0]);
  const auto [least, most] = std::minmax_element(sizes.begin(), sizes.end());
  const std::string count = std::to_string(sizes.size()) + " " + volumesWord(sizes.size());
  const std::string low = sizeText(*least), high = sizeText(*most);
  if (low == high) return count + ", jar " + high;
  // One unit said once: "290–300 КБ"; different units both: "900 КБ – 1,2 МБ".
  const size_t unit = low.rfind(' ');
  if (low.substr(unit) == high.substr(high.rfind(' ')))
    return count + ", jar " + low.substr(0, unit) + "–" + high;
  return count + ", jar " + low + " – " + high;
}

std::string volumesSettingText(int64_t maxJar, const std::string& settingsFile) {
  return "не больше " + sizeText(maxJar) + ", как задано в " + settingsFile;
}

std::string keptLine(const std::string& whyKept) { return "Заменить её нельзя: " + whyKept; }
