/*
 * Keeps the caption and text of each box in one constant table and finds them by using a Message's
 * value as the index. One entry is only a beginning: finalText takes the text of Done and appends
 * the folder to it.
 */
#include "run_texts.h"

#include <cstddef>
#include <iterator>

namespace {

constexpr char kErrorCaption[] = "Ошибка!!!";

// In the order of Message.
constexpr MessageText kMessages[] = {
    {"Не удалось найти исходный файл", kErrorCaption},
    {"Книга с таким именем уже существует", kErrorCaption},
    {"Имя исходного файла содержит управляющие символы", kErrorCaption},
    {"Слишком длинное имя исходного файла", kErrorCaption},
    {"Исходный файл слишком велик: книга должна быть меньше 2 ГБ", kErrorCaption},
    {"Папкой книги стал бы сам исходный файл.\nУкажите для книг другую папку", kErrorCaption},
    {"Исходный файл не сообщает свой размер (так бывает с файлами из /proc).\n"
     "Скопируйте его в обычный файл",
     kErrorCaption},
    // As the message has always read, LF before CR; the book's folder follows it.
    {"Обработка завершена.\n\rРезультат работы в папке ", "Fobrent"},
};
// Done must stay the last enumerator, as its value 7 plus one is compared with the 8 rows. Only
// the count is checked: two swapped rows would still compile.
static_assert(std::size(kMessages) == static_cast<size_t>(Message::Done) + 1,
              "one text for every message");

}  // namespace

MessageText messageText(Message message) { return kMessages[static_cast<size_t>(message)]; }

std::string finalText(const std::string& folder) {
  return messageText(Message::Done).text + folder;
}
