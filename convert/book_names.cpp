#include "book_names.h"

BookNames bookNamesOf(const std::string& book, const std::filesystem::path& out) {
  return {book, book + ".jar", book + ".jad", book + ".lst", out, out / book};
}
