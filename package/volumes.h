#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fs/work_folder.h"
#include "package/book_names.h"
#include "package/make_book.h"
#include "package/splitter.h"
#include "package/template_jar.h"
#include "package/volume_text.h"

// Returns the names of volume index (from 1) of count of the book names: BOOK.index.jar and
// .jad in the same book folder, its suite "BOOK (index из count)" so that each installs alone.
BookNames volumeNames(const BookNames& names, int index, int count);

// Returns where a volume of text starting at from ends when it may hold about want bytes: after
// the last line end within them, else after the last space, else there or up to three bytes
// before, so as not to split a UTF-8 character; never at from.
size_t volumeEnd(std::string_view text, size_t from, size_t want);

// The titles of a book's contents, read once and ordered by their offsets: each volume's are
// found without reading all of them again.
class VolumeTitles {
 public:
  // Keeps views into contents, which must outlive it.
  explicit VolumeTitles(std::string_view contents);
  // Returns the lines of the contents whose titles lie in text[from, to), in their order, their
  // offsets from from.
  std::string in(size_t from, size_t to) const;

 private:
  struct Title {
    uint64_t offset;
    size_t line;            // its place in the contents
    std::string_view rest;  // the line after its offset
  };
  std::vector<Title> byOffset_;
};

// Cuts text into volumes of whole paragraphs whose jars have at most maxJar bytes each, trying
// each cut in memory, and puts the jars and descriptors of the volumes chosen in work's staging
// folder (makeBook). Each volume is planned from a window of text where it may end, and made
// from its range, read again: no more of the text is asked for at a time. progress moves from 10 to
// 180 as the volumes are made, through every tenth position. Returns each jar's size, in order.
// Throws RunError("VolumeError") when maxJar cannot hold the reader with a line of text, and the
// RunError of the step that failed.
std::vector<int64_t> writeVolumes(const BookNames& names, const WorkFolder& work, VolumeText& text,
                                  const std::string& contents, const TemplateJar& templateJar,
                                  const PackSettings& pack, int64_t maxJar,
                                  SplitProgress& progress);
