#include "package/suite_name.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "base/utf8.h"

namespace {

// The encoding of Russian names written on Windows, where such books mostly come from.
const char kFallback[] = "CP1251";
const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Returns bytes converted from codeset to UTF-8; none when the conversion is not known or a byte
// does not convert, unless lenient, which puts U+FFFD for each such byte.
std::optional<std::string> toUtf8(std::string_view bytes, const std::string& codeset,
                                  bool lenient) {
  iconv_t cd = ::iconv_open("UTF-8", codeset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  char buffer[256];
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  bool failed = false;
  while (inLeft > 0 && !failed) {
    char* to = buffer;
    size_t toLeft = sizeof buffer;
    size_t done = ::iconv(cd, &in, &inLeft, &to, &toLeft);
    out.append(buffer, static_cast<size_t>(to - buffer));
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (!lenient) {
      failed = true;
    } else {
      // A byte with no character, or a sequence cut short at the end.
      out += kReplacement;
      ++in;
      --inLeft;
      ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  ::iconv_close(cd);
  if (failed || !isUtf8(out)) return std::nullopt;
  return out;
}

}  // namespace

std::string localeCodeset() {
  // The environment's locale, read without changing the process's own.
  locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return "";
  std::string codeset = ::nl_langinfo_l(CODESET, locale);
  ::freelocale(locale);
  return codeset;
}

std::string suiteNameOf(const std::string& book, const std::string& codeset) {
  if (isUtf8(book)) return book;
  if (!codeset.empty()) {
    if (std::optional<std::string> name = toUtf8(book, codeset, false)) return *name;
  }
  if (std::optional<std::string> name = toUtf8(book, kFallback, true)) return *name;
  // A system without the fallback's table still gets a valid name.
  std::string name;
  for (char c : book)
    name += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : kReplacement;
  return name;
}
