#pragma once

#include <cstdint>
#include <filesystem>

// Writes a book of exactly bytes bytes to path: Russian and Latin words drawn from a fixed list
// with a seeded generator, in sentences and CR LF paragraphs, so it compresses like real prose.
// The same seed gives the same bytes. Throws std::runtime_error when the file cannot be written.
enum class BookEncoding { kUtf8, kWindows1251 };
void writeBook(const std::filesystem::path& path, int64_t bytes, uint32_t seed,
               BookEncoding encoding = BookEncoding::kUtf8);
