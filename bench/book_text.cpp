/*
 * Generates a repeatable book of an exact size. writeBook seeds one Prose, lets it fill blocks of
 * at least 1 MiB paragraph by paragraph, converts each block when Windows-1251 is asked for, and
 * cuts the last one to the bytes still due. Prose weighs words by their place in kWords. All its
 * choices draw on one generator, so the order and number of draws are part of the result: adding,
 * removing or moving one changes the text that follows.
 */
#include "book_text.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Roughly in order of frequency; the draw favours the front of the list like real prose does.
const char* const kWords[] = {
    "и",         "в",         "не",      "на",      "я",          "что",       "он",
    "с",         "как",       "а",       "то",      "все",        "она",       "так",
    "его",       "но",        "да",      "ты",      "к",          "у",         "же",
    "вы",        "за",        "бы",      "по",      "только",     "ее",        "мне",
    "было",      "вот",       "от",      "меня",    "еще",        "нет",       "о",
    "из",        "ему",       "теперь",  "когда",   "даже",       "ну",        "вдруг",
    "ли",        "если",      "уже",     "или",     "ни",         "быть",      "был",
    "него",      "до",        "вас",     "нибудь",  "опять",      "уж",        "вам",
    "ведь",      "там",       "потом",   "себя",    "ничего",     "ей",        "может",
    "они",       "тут",       "где",     "есть",    "надо",       "ней",       "для",
    "мы",        "тебя",      "их",      "чем",     "была",       "сам",       "чтоб",
    "без",       "будто",     "чего",    "раз",     "тоже",       "себе",      "под",
    "будет",     "ж",         "тогда",   "кто",     "этот",       "того",      "потому",
    "этого",     "какой",     "совсем",  "ним",     "здесь",      "этом",      "один",
    "почти",     "мой",       "тем",     "чтобы",   "нее",        "сейчас",    "были",
    "куда",      "зачем",     "всех",    "никогда", "можно",      "при",       "наконец",
    "два",       "об",        "другой",  "хоть",    "после",      "над",       "больше",
    "тот",       "через",     "эти",     "нас",     "про",        "всего",     "них",
    "какая",     "много",     "разве",   "три",     "эту",        "моя",       "впрочем",
    "хорошо",    "свою",      "этой",    "перед",   "иногда",     "лучше",     "чуть",
    "том",       "нельзя",    "такой",   "им",      "более",      "всегда",    "конечно",
    "всю",       "между",     "человек", "время",   "жизнь",      "день",      "рука",
    "глаза",     "голова",    "дом",     "слово",   "место",      "лицо",      "друг",
    "сторона",   "дело",      "город",   "дверь",   "отец",       "мать",      "земля",
    "вода",      "ночь",      "утро",    "вечер",   "дорога",     "письмо",    "князь",
    "граф",      "генерал",   "солдат",  "война",   "мир",        "любовь",    "сердце",
    "душа",      "окно",      "комната", "стол",    "лошадь",     "поле",      "лес",
    "река",      "небо",      "солнце",  "снег",    "сказал",     "говорил",   "подумал",
    "посмотрел", "ответил",   "спросил", "знал",    "хотел",      "стал",      "пошел",
    "увидел",    "вышел",     "вошел",   "понимал", "чувствовал", "улыбнулся", "молчал",
    "Москва",    "Петербург", "Наташа",  "Пьер",    "Андрей",     "Николай",   "Марья",
    "Соня",      "Денисов",   "старый",  "новый",   "молодой",    "большой",   "маленький",
    "последний", "первый",    "белый",   "черный",  "тихий",      "быстро",    "медленно",
    "громко",    "тихо",      "странно", "вместе",  "снова",      "the",       "of",
    "and",       "to",        "a",       "in",      "that",       "is",        "was",
    "he",        "for",       "it",      "with",    "as",         "his",       "on",
    "be",        "at",        "by",      "had",     "not",        "but",       "from",
    "they",      "which",     "you",     "one",     "were",       "all",       "we",
    "when",      "there",     "said",    "time",    "would",      "could",     "man",
    "little",    "great",     "night",   "house",   "prince",     "Paris",     "Moscow",
    "letter",    "monsieur",  "madame",  "mon",     "cher",       "oui",       "non",
    "mais",      "c'est",     "bien",    "tout",    "comme",      "pour",      "vous",
};
// The weights are scaled over this count, so adding a word also changes the book that a given seed
// produces.
constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];

// Draws words and punctuation; uses only the raw generator output, whose sequence the
// standard fixes, so the book is the same with every library.
class Prose {
 public:
  // Builds the running sums that word() searches. Rank r weighs 1 / (r + 2): the first word 1/2,
  // the second 1/3, the ninth 1/10.
  explicit Prose(uint32_t seed) : random_(seed) {
    double sum = 0;
    for (size_t r = 0; r < kWordCount; ++r) {
      sum += 1.0 / (static_cast<double>(r) + 2.0);
      cumulative_.push_back(sum);
    }
    // The last entry becomes exactly 1, which matches the range of u in word().
    for (double& c : cumulative_) c /= sum;
  }

  // Appends one paragraph ending in CR LF.
  void paragraph(std::string& out) {
    // One paragraph in four opens with a dash, as a line of dialogue does in Russian.
    if (below(4) == 0) out += "— ";
    int sentences = 1 + below(6);
    for (int s = 0; s < sentences; ++s) {
      if (s > 0) out += ' ';
      sentence(out);
    }
    out += "\r\n";
  }

 private:
  // Gives 0 to n - 1, so n must not be 0. The standard distributions are avoided because their
  // algorithms may differ between libraries.
  int below(uint32_t n) { return static_cast<int>(random_() % n); }

  const char* word() {
    // The divisor is 2^32, so u is at least 0 and less than 1.
    double u = static_cast<double>(random_()) / 4294967296.0;
    // The first running sum not below u gives the rank, so a word comes up in proportion to the
    // step it adds to the sums.
    size_t r = static_cast<size_t>(std::lower_bound(cumulative_.begin(), cumulative_.end(), u) -
                                   cumulative_.begin());
    // The last sum is 1 and u is less, so the search should always land inside; min is a backstop
    // for the index.
    return kWords[std::min(r, kWordCount - 1)];
  }

  // Makes the first letter, Latin or Cyrillic а..я in UTF-8, a capital.
  static void capitalise(std::string& w) {
    // An empty string is harmless here: b[0] is then its terminating null, which no branch
    // matches. Words that already start with a capital match none either.
    auto* b = reinterpret_cast<unsigned char*>(w.data());
    if (b[0] >= 'a' && b[0] <= 'z') {
      b[0] = static_cast<unsigned char>(b[0] - 32);
    } else if (w.size() > 1 && b[0] == 0xD0 && b[1] >= 0xB0 && b[1] <= 0xBF) {
      // The letters а..п keep their lead byte: п, D0 BF, becomes П, D0 9F.
      b[1] = static_cast<unsigned char>(b[1] - 0x20);
    } else if (w.size() > 1 && b[0] == 0xD1 && b[1] >= 0x80 && b[1] <= 0x8F) {
      // The letters р..я have capitals under the other lead byte, so both bytes change: р, D1 80,
      // becomes Р, D0 A0.
      b[0] = 0xD0;
      b[1] = static_cast<unsigned char>(b[1] + 0x20);
    }
  }

  void sentence(std::string& out) {
    // Gives 3 to 16 words.
    int words = 3 + below(14);
    for (int w = 0; w < words; ++w) {
      // Short-circuiting decides how many numbers are drawn: the first word draws for its capital
      // but not for a comma, the others the reverse. Evaluating either test for all words would
      // shift the later draws.
      if (w > 0) out += below(7) == 0 ? ", " : " ";
      std::string next = word();
      // Now and then a sentence starts lower case, as after a dash in dialogue.
      if (w == 0 && below(5) != 0) capitalise(next);
      out += next;
      // About one word in sixty is followed by a number from 1800 to 1859, which puts some digits
      // in the text.
      if (below(60) == 0) out.append(" ").append(std::to_string(1800 + below(60)));
    }
    // Each end is equally likely, so the repeated full stop closes about half of the sentences.
    static const char* const kEnds[] = {".", ".", ".", ".", "!", "?", "...", ";"};
    out += kEnds[below(8)];
  }

  // Advanced by every draw, so its state depends on all the draws before.
  std::mt19937 random_;
  // One rising entry per word, filled in the constructor and only read afterwards.
  std::vector<double> cumulative_;
};

// Drops the result of fclose, so it serves the paths that leave by an exception; writeBook closes
// the file itself on success.
struct Close {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Returns the UTF-8 text in Windows-1251, as Russian books on old phones mostly are.
std::string toWindows1251(const std::string& utf8) {
  iconv_t cd = iconv_open("CP1251//TRANSLIT", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv for CP1251");
  // The input's size is enough: Cyrillic letters shrink from two bytes to one, the dash from three
  // to one, and ASCII stays as it is.
  std::string out(utf8.size(), '\0');
  // iconv's signature wants a non-const pointer, though it only reads the input. It advances in
  // and at, and counts both lengths down.
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* at = out.data();
  size_t outLeft = out.size();
  size_t done = iconv(cd, &in, &inLeft, &at, &outLeft);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) throw std::runtime_error("the prose is not CP1251 text");
  // outLeft is now the unused tail, so this ends the string at the last byte written.
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

void writeBook(const std::filesystem::path& path, int64_t bytes, uint32_t seed,
               BookEncoding encoding) {
  std::unique_ptr<std::FILE, Close> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot create " + path.string());
  Prose prose(seed);
  std::string block;
  int64_t left = bytes;
  while (left > 0) {
    block.clear();
    while (block.size() < (1u << 20)) prose.paragraph(block);
    // Blocks end with a whole paragraph, so no UTF-8 character is split between two conversions.
    if (encoding == BookEncoding::kWindows1251) block = toWindows1251(block);
    // Only the last block is shortened, and by bytes: the book may end inside a word or, in UTF-8,
    // inside a letter.
    size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(block.size())));
    if (std::fwrite(block.data(), 1, n, file.get()) != n)
      throw std::runtime_error("cannot write " + path.string());
    left -= static_cast<int64_t>(n);
  }
  // release() keeps the deleter from closing the file a second time. The result is checked because
  // buffered bytes may be written, and fail, only now.
  if (std::fclose(file.release()) != 0) throw std::runtime_error("cannot write " + path.string());
}
