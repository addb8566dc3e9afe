#include "documents/zip_members.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>

#include "fs/run_error.h"
#include "fs/safe_file.h"

namespace {

std::string quoted(const std::string& name) { return "«" + name + "»"; }

// A member past the limit, or the members together past theirs: a zip bomb, not followed.
DocumentFault tooLarge(const std::string& name, bool member, const DocumentLimits& limits) {
  if (!member)
    return DocumentFault("архив распаковывается больше чем в " + limitText(limits.totalBytes) +
                         ": такой архив не читается");
  return DocumentFault(quoted(name) + " в архиве распаковывается больше чем в " +
                       limitText(limits.memberBytes) + ": такой архив не читается");
}

// An archive of more members than a document ever has: its directory alone would cost more than
// the book.
DocumentFault tooManyMembers(const DocumentLimits& limits) {
  return DocumentFault("в архиве больше " + std::to_string(limits.members) +
                       " файлов: такой архив не читается");
}

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Counts a member's bytes as they are inflated, against the member's limit and the total of
// all members, and turns libzip's failed read into the member's fault.
struct MemberCount {
  const std::string name;
  DocumentLimits limits;
  uint64_t& total;  // bytes inflated from all members so far
  uint64_t member = 0;

  // Returns got, the bytes a read gave, once counted. Throws DocumentFault for a failed read
  // and for bytes past the limits.
  size_t add(zip_int64_t got) {
    if (got < 0) throw DocumentFault(quoted(name) + " в архиве повреждён");
    const auto n = static_cast<uint64_t>(got);
    const bool withinTotal = total + n <= limits.totalBytes;
    if (member + n > limits.memberBytes || !withinTotal) throw tooLarge(name, withinTotal, limits);
    member += n;
    total += n;
    return static_cast<size_t>(n);
  }
};

// A member inflated piece by piece as it is read.
class MemberStream : public ByteSource {
 public:
  MemberStream(std::unique_ptr<zip_file_t, FileCloser> file, MemberCount count)
      : file_(std::move(file)), count_(count) {}
  size_t read(char* out, size_t size) override {
    return count_.add(zip_fread(file_.get(), out, size));
  }

 private:
  std::unique_ptr<zip_file_t, FileCloser> file_;
  MemberCount count_;
};

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Inflates a deflated member whose sizes and checksum the directory declares, in one call, far
// quicker than in pieces. Returns false, leaving the member to the careful read, unless the
// data gives exactly the declared size and checksum: a forged or damaged member is never
// trusted here.
bool inflateWhole(zip_t* zip, zip_uint64_t index, const zip_stat_t& stat, std::string& bytes) {
  constexpr zip_uint64_t kNeeded =
      ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
  if ((stat.valid & kNeeded) != kNeeded || stat.comp_method != ZIP_CM_DEFLATE) return false;
  // Deflate packs at most about 1032 to 1; a member claiming more is left to the careful read.
  if (stat.comp_size > stat.size + 1024 || stat.size / 1032 > stat.comp_size) return false;
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip, index, ZIP_FL_COMPRESSED));
  if (!file) return false;
  std::string packed(stat.comp_size, '\0');
  if (zip_fread(file.get(), packed.data(), packed.size()) !=
      static_cast<zip_int64_t>(packed.size()))
    return false;
  const std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(
      libdeflate_alloc_decompressor());
  if (!inflater) throw std::bad_alloc();
  std::string out(stat.size, '\0');
  size_t got = 0;
  if (libdeflate_deflate_decompress(inflater.get(), packed.data(), packed.size(), out.data(),
                                    out.size(), &got) != LIBDEFLATE_SUCCESS ||
      got != out.size() || libdeflate_crc32(0, out.data(), out.size()) != stat.crc)
    return false;
  bytes = std::move(out);
  return true;
}

// Serves libzip the archive's bytes by position, from the open file. A failed read becomes
// libzip's read error, reported as a damaged member as it was for a file libzip opened itself.
zip_int64_t readArchive(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& reading = *static_cast<ZipMembers::Reading*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      reading.offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      auto* out = static_cast<char*>(data);
      zip_uint64_t got = 0;
      const zip_uint64_t want =
          reading.offset < reading.size ? std::min(length, reading.size - reading.offset) : 0;
      try {
        while (got < want) {
          const size_t more = reading.file->readAt(static_cast<off_t>(reading.offset + got),
                                                   out + got, static_cast<size_t>(want - got));
          if (more == 0) break;
          got += more;
        }
      } catch (const RunError& error) {
        zip_error_set(&reading.error, ZIP_ER_READ, error.code());
        return -1;
      }
      reading.offset += got;
      return static_cast<zip_int64_t>(got);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &reading.error);
      if (stat == nullptr) return -1;
      zip_stat_init(stat);
      stat->size = reading.size;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&reading.error, data, length);
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t at = zip_source_seek_compute_offset(reading.offset, reading.size, data,
                                                            length, &reading.error);
      if (at < 0) return -1;
      reading.offset = static_cast<zip_uint64_t>(at);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(reading.offset);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&reading.error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

ZipMembers::ZipMembers(const InFile& source, const DocumentLimits& limits)
    : reading_{&source, static_cast<zip_uint64_t>(source.size()), 0, {}}, limits_(limits) {
  zip_error_init(&reading_.error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* archive = zip_source_function_create(readArchive, &reading_, &error);
  if (archive != nullptr) {
    zip_ = zip_open_from_source(archive, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (zip_ == nullptr) zip_source_free(archive);
  }
  zip_error_fini(&error);
  if (zip_ == nullptr) {
    zip_error_fini(&reading_.error);
    throw DocumentFault("zip-архив повреждён");
  }
  const zip_int64_t count = zip_get_num_entries(zip_, 0);
  if (count < 0 || static_cast<uint64_t>(count) > limits.members) {
    zip_discard(zip_);
    zip_error_fini(&reading_.error);
    throw tooManyMembers(limits);
  }
  names_.reserve(static_cast<size_t>(count));
  indexes_.reserve(static_cast<size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    names_.push_back(name != nullptr ? name : "");
    indexes_.emplace(names_.back(), static_cast<zip_uint64_t>(i));
  }
}

ZipMembers::~ZipMembers() {
  zip_discard(zip_);
  zip_error_fini(&reading_.error);
}

bool ZipMembers::has(const std::string& name) const { return indexes_.contains(name); }

std::optional<zip_uint64_t> ZipMembers::indexOf(const std::string& name) const {
  const auto found = indexes_.find(name);
  if (found == indexes_.end()) return std::nullopt;
  return found->second;
}

std::string ZipMembers::read(const std::string& name) {
  std::string bytes = unpack(name, limits_, total_);
  total_ += bytes.size();
  return bytes;
}

std::string ZipMembers::peek(const std::string& name, uint64_t maxBytes) {
  if (!has(name)) return {};
  try {
    return unpack(name, DocumentLimits{maxBytes, maxBytes}, 0);
  } catch (const DocumentFault&) {
    return {};
  }
}

std::pair<zip_uint64_t, zip_stat_t> ZipMembers::entry(const std::string& name,
                                                      const DocumentLimits& limits,
                                                      uint64_t done) const {
  const std::optional<zip_uint64_t> found = indexOf(name);
  if (!found) throw DocumentFault("в архиве нет " + quoted(name));
  const zip_uint64_t index = *found;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(zip_, index, 0, &stat) != 0)
    throw DocumentFault(quoted(name) + " в архиве повреждён");
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
    throw DocumentFault(quoted(name) + " в архиве зашифрован");
  const uint64_t totalLeft = limits.totalBytes - done;
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > std::min(limits.memberBytes, totalLeft))
    throw tooLarge(name, stat.size <= totalLeft, limits);
  return {index, stat};
}

std::string ZipMembers::unpack(const std::string& name, const DocumentLimits& limits,
                               uint64_t done) {
  const auto [index, stat] = entry(name, limits, done);
  std::string bytes;
  if (inflateWhole(zip_, index, stat, bytes)) return bytes;
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip_, index, 0));
  if (!file) throw DocumentFault(quoted(name) + " в архиве не читается");
  if (stat.valid & ZIP_STAT_SIZE) bytes.reserve(stat.size);
  uint64_t total = done;
  MemberCount count{name, limits, total};
  char buffer[65536];
  for (;;) {
    const size_t got = count.add(zip_fread(file.get(), buffer, sizeof buffer));
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

std::unique_ptr<ByteSource> ZipMembers::open(const std::string& name) {
  const zip_uint64_t index = entry(name, limits_, total_).first;
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip_, index, 0));
  if (!file) throw DocumentFault(quoted(name) + " в архиве не читается");
  return std::make_unique<MemberStream>(std::move(file), MemberCount{name, limits_, total_});
}

uint64_t ZipMembers::size(const std::string& name) const {
  const std::optional<zip_uint64_t> found = indexOf(name);
  if (!found) return 0;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(zip_, *found, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return 0;
  return stat.size;
}
