#pragma once

#include <cstdint>
#include <string>

#include "fs/safe_file.h"

// The longest book name whose derived names (BOOK.jar.part, the longest) still fit in a folder
// entry of 255 bytes, with room to spare.
inline constexpr size_t kMaxBookName = 240;

// Returns true when name holds a byte below 0x20 or 0x7F: such a name would end a descriptor
// line early and let the rest of it pass for attributes of its own.
bool hasControlCharacter(const std::string& name);

// Returns true when the source's size is outside the 32-bit sizes of the book: 2 GiB or more.
bool tooLargeForBook(int64_t size);

// Returns true when the file says it is empty yet yields bytes, as /proc files and some FUSE
// files do: its size cannot tell how it is cut. May read from the file.
bool sizeUnknown(InFile& file);
