#include "package/volumes.h"

#include <algorithm>
#include <cerrno>

#include "fs/run_error.h"
#include "package/deflate_pool.h"

namespace {

// Room kept for the final suite name, "(12 из 34)" where the plan had "(1 из 1)".
constexpr int64_t kNameRoom = 64;
// How much of the book the first guess of its packing looks at.
constexpr size_t kSampleBytes = 16 * kChunkSize;

// The bar's positions of a volume's own steps, as a plain book's run has them: its cut from 10
// to 110, its files and archive up to 180, where the run's last steps go on from.
constexpr int kPackStart = 10;
constexpr int kFilesWritten = 150;
constexpr int kPackEnd = 180;

// Shows a volume's steps, kPackStart to kPackEnd, as its share of the whole book's, passing
// through every tenth position on the way as a plain book's bar does.
class ShareOfBook : public BookProgress {
 public:
  ShareOfBook(SplitProgress& whole, size_t from, size_t to, size_t total)
      : whole_(whole), from_(from), to_(to), total_(total), shown_(wholePosition(kPackStart)) {}
  void showSplitStage() override {}
  // The jar's end begins where a plain book's files are written.
  void beginStep(BookStep step) override {
    if (step == BookStep::kPack) setPosition(kFilesWritten);
  }
  void setPosition(int position) override {
    const int shown = wholePosition(position);
    for (int next = shown_ / 10 * 10 + 10; next < shown; next += 10) whole_.setPosition(next);
    if (shown > shown_) whole_.setPosition(shown_ = shown);
  }

 private:
  // Returns the whole book's position when this volume's is position.
  int wholePosition(int position) const {
    constexpr double kWidth = kPackEnd - kPackStart;
    const double own = (position - kPackStart) / kWidth;
    // An empty book is one volume, all of it.
    const double done =
        total_ == 0 ? own
                    : (static_cast<double>(from_) + static_cast<double>(to_ - from_) * own) /
                          static_cast<double>(total_);
    return kPackStart + static_cast<int>(done * kWidth);
  }

  SplitProgress& whole_;
  size_t from_, to_, total_;
  int shown_;  // the whole book's position last shown
};

// Returns how many packed bytes a byte of text takes, guessed from its start.
double packingOf(std::string_view text, int level) {
  const size_t n = std::min(text.size(), kSampleBytes);
  if (n == 0) return 0.5;
  size_t packed = 0;
  for (size_t at = 0; at < n; at += kChunkSize) {
    const size_t piece = std::min<size_t>(kChunkSize, n - at);
    // An entry's headers, local and central, come with its bytes.
    packed += deflateBytes(text.data() + at, piece, level).size() + 90;
  }
  return static_cast<double>(packed) / static_cast<double>(n);
}

// Returns true for a byte that continues a UTF-8 character begun before it.
bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Returns volumeEnd(text, from, want), read from the window it looks at: the bytes it may end
// within and the one after them, which tells whether a letter goes on.
size_t volumeEndIn(VolumeText& text, size_t from, size_t want) {
  const size_t window = std::min(text.size() - from, std::max<size_t>(want, 1) + 1);
  return from + volumeEnd(text.range(from, from + window), 0, want);
}

RunError volumeError(const BookNames& names, int64_t maxJar, int64_t need) {
  return RunError("VolumeError",
                  "Книга «" + names.book + "» не делится на тома по " + std::to_string(maxJar) +
                      " байт: читателю с одной строкой текста нужно " + std::to_string(need) +
                      " байт",
                  EFBIG);
}

}  // namespace

BookNames volumeNames(const BookNames& names, int index, int count) {
  BookNames volume = names;
  const std::string number = "." + std::to_string(index);
  volume.jar = names.book + number + ".jar";
  volume.jad = names.book + number + ".jad";
  volume.suite = names.suite + " (" + std::to_string(index) + " из " + std::to_string(count) + ")";
  return volume;
}

size_t volumeEnd(std::string_view text, size_t from, size_t want) {
  // A volume holds a byte at least: when that is all there is, it is the rest.
  if (std::max<size_t>(want, 1) >= text.size() - from) return text.size();
  const std::string_view part = text.substr(from, std::max<size_t>(want, 1));
  size_t cut = part.rfind('\n');
  if (cut == std::string_view::npos) cut = part.rfind(' ');
  if (cut != std::string_view::npos) return from + cut + 1;
  // No word to end at: at least no letter of UTF-8 text is split between two volumes. Only the
  // bytes after a character's first can move the cut, up to three of them.
  size_t end = from + part.size();
  for (int back = 0; back < 3 && end - 1 > from && isContinuationByte(text[end]); ++back) --end;
  return isContinuationByte(text[end]) ? from + part.size() : end;
}

VolumeTitles::VolumeTitles(std::string_view contents) {
  for (size_t at = 0; at < contents.size();) {
    size_t end = contents.find('\n', at);
    end = end == std::string_view::npos ? contents.size() : end + 1;
    const std::string_view line = contents.substr(at, end - at);
    at = end;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0) continue;
    const uint64_t offset = std::stoull(std::string(line.substr(0, space)));
    byOffset_.push_back({offset, byOffset_.size(), line.substr(space)});
  }
  std::stable_sort(byOffset_.begin(), byOffset_.end(),
                   [](const Title& a, const Title& b) { return a.offset < b.offset; });
}

std::string VolumeTitles::in(size_t from, size_t to) const {
  auto first = std::lower_bound(byOffset_.begin(), byOffset_.end(), uint64_t{from},
                                [](const Title& title, uint64_t at) { return title.offset < at; });
  std::vector<const Title*> titles;
  for (auto at = first; at != byOffset_.end() && at->offset < to; ++at) titles.push_back(&*at);
  // A package's own navigation may name its places out of the text's order.
  std::sort(titles.begin(), titles.end(),
            [](const Title* a, const Title* b) { return a->line < b->line; });
  std::string kept;
  for (const Title* title : titles) {
    kept += std::to_string(title->offset - from);
    kept += title->rest;
  }
  return kept;
}

std::vector<int64_t> writeVolumes(const BookNames& names, const WorkFolder& work, VolumeText& text,
                                  const std::string& contents, const TemplateJar& templateJar,
                                  const PackSettings& pack, int64_t maxJar,
                                  SplitProgress& progress) {
  const BookNames planned = volumeNames(names, 1, 1);
  const int64_t limit = maxJar - kNameRoom;
  const int64_t bare = static_cast<int64_t>(templateJar.bytes.size());
  if (limit <= bare) throw volumeError(names, maxJar, bare + kNameRoom);
  const int64_t base = jarSizeOf(planned, {}, templateJar, pack);
  if (limit <= base) throw volumeError(names, maxJar, base + kNameRoom);

  // The boundaries: each volume as large as its guessed packing allows, moved back while its
  // jar comes out too large.
  const VolumeTitles titlesOf(contents);
  std::vector<size_t> ends;
  double packing = packingOf(text.range(0, std::min(text.size(), kSampleBytes)), pack.level);
  size_t from = 0;
  do {
    size_t want = static_cast<size_t>(static_cast<double>(limit - base) / packing * 0.97);
    size_t to = volumeEndIn(text, from, want);
    for (;;) {
      const std::string titles = titlesOf.in(from, to);
      const int64_t size =
          jarSizeOf(planned, {nullptr, text.range(from, to), titles}, templateJar, pack);
      if (size <= limit) {
        if (to > from)
          packing =
              std::max(0.01, static_cast<double>(size - base) / static_cast<double>(to - from));
        break;
      }
      if (to - from <= 1) throw volumeError(names, maxJar, size + kNameRoom);
      want =
          static_cast<size_t>(static_cast<double>(to - from) * static_cast<double>(limit - base) /
                              static_cast<double>(size - base) * 0.95);
      to = volumeEndIn(text, from, std::min(want, to - from - 1));
    }
    ends.push_back(to);
    from = to;
  } while (from < text.size());

  std::vector<int64_t> sizes;
  from = 0;
  const int count = static_cast<int>(ends.size());
  for (int i = 0; i < count; ++i) {
    const BookNames volume = volumeNames(names, i + 1, count);
    ShareOfBook share(progress, from, ends[i], text.size());
    const std::string titles = titlesOf.in(from, ends[i]);
    const int64_t size = makeBook(volume, work, {nullptr, text.range(from, ends[i]), titles},
                                  templateJar, pack, share)
                             .jarSize;
    share.setPosition(kPackEnd);
    if (size > maxJar)
      throw RunError("VolumeError", "Том " + quotedPath(volume.jar) + " вышел больше " +
                                        std::to_string(maxJar) + " байт");
    sizes.push_back(size);
    from = ends[i];
  }
  return sizes;
}
