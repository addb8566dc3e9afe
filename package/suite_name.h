#pragma once

#include <string>

// Returns the locale's character encoding, as LC_ALL, LC_CTYPE and LANG name it ("UTF-8",
// "KOI8-R", ...); "" when they name no locale the system has.
std::string localeCodeset();

// Returns the suite name phones list for the book called book: the name itself when it is valid
// UTF-8, else its bytes read in codeset and, failing that, in Windows-1251, where a byte with no
// character there becomes U+FFFD. Always valid UTF-8.
std::string suiteNameOf(const std::string& book, const std::string& codeset = localeCodeset());
