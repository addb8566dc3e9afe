#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "safe_file.h"

// The longest book name whose derived names (".BOOK.jar.XXXXXX" and the like) still fit in a
// folder entry of 255 bytes.
inline constexpr size_t kMaxBookName = 240;

// Returns true when name holds a byte below 0x20 or 0x7F: such a name would end a descriptor
// line early and let the rest of it pass for attributes of its own.
bool hasControlCharacter(const std::string& name);

// Returns true when the source's size is outside the 32-bit sizes of the book: 2 GiB or more.
bool tooLargeForBook(int64_t size);

// Returns true when the file says it is empty yet yields bytes, as /proc files and some FUSE
// files do: its size cannot tell how it is cut. May read from the file.
bool sizeUnknown(InFile& file);

// Returns true when one of names is the file (device, inode): the file itself or a hard link
// to it. Names are looked at without following links, as the run replaces links, not their
// targets; missing names do not count.
bool isAnyOf(dev_t device, ino_t inode, const std::vector<std::filesystem::path>& names);
