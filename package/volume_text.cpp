#include "package/volume_text.h"

#include "package/splitter.h"

std::string_view TextInSource::range(size_t from, size_t to) {
  if (from < heldFrom_ || to > heldFrom_ + held_.size()) {
    readSourceRange(in_, from, to, held_);
    heldFrom_ = from;
  }
  return std::string_view(held_).substr(from - heldFrom_, to - from);
}
