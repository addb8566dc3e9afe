#include "zip_members.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>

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

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Inflates a deflated member whose sizes and checksum the directory declares, in one call, far
// quicker than in pieces. Returns false, leaving the member to the careful read, unless the
// data gives exactly the declared size and checksum: a forged or damaged member is never
// trusted here.
bool inflateWhole(zip_t* zip, zip_uint64_t index, const zip_stat_t& stat, std::string& bytes) {
  // The valid bits tell which fields of stat are filled in; all four are used below, so a member
  // lacking one goes to the piecewise read.
  constexpr zip_uint64_t kNeeded =
      ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
  if ((stat.valid & kNeeded) != kNeeded || stat.comp_method != ZIP_CM_DEFLATE) return false;
  // Deflate packs at most about 1032 to 1; a member claiming more is left to the careful read.
  if (stat.comp_size > stat.size + 1024 || stat.size / 1032 > stat.comp_size) return false;
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip, index, ZIP_FL_COMPRESSED));
  if (!file) return false;
  // Both buffers are bounded before they are allocated: unpack has held stat.size to the limit,
  // and the test above lets comp_size exceed it by at most 1024.
  std::string packed(stat.comp_size, '\0');
  if (zip_fread(file.get(), packed.data(), packed.size()) !=
      static_cast<zip_int64_t>(packed.size()))
    return false;
  const std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(
      libdeflate_alloc_decompressor());
  if (!inflater) throw std::bad_alloc();
  std::string out(stat.size, '\0');
  size_t got = 0;
  // Given a place for the count, libdeflate reports success for output shorter than the buffer
  // too, so got must be compared. libzip checks no checksum on a compressed read, which leaves
  // that to this condition.
  if (libdeflate_deflate_decompress(inflater.get(), packed.data(), packed.size(), out.data(),
                                    out.size(), &got) != LIBDEFLATE_SUCCESS ||
      got != out.size() || libdeflate_crc32(0, out.data(), out.size()) != stat.crc)
    return false;
  // bytes is set only on success, so after a false return unpack still starts from an empty
  // string.
  bytes = std::move(out);
  return true;
}

}  // namespace

ZipMembers::ZipMembers(const std::filesystem::path& path, const DocumentLimits& limits)
    : limits_(limits) {
  int code = 0;
  zip_ = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (zip_ == nullptr) throw DocumentFault("zip-архив повреждён");
  const zip_int64_t count = zip_get_num_entries(zip_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    names_.push_back(name != nullptr ? name : "");
  }
}

ZipMembers::~ZipMembers() {
  if (zip_ != nullptr) zip_discard(zip_);
}

bool ZipMembers::has(const std::string& name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::string ZipMembers::read(const std::string& name) {
  const auto found = std::find(names_.begin(), names_.end(), name);
  if (found == names_.end()) throw DocumentFault("в архиве нет " + quoted(name));
  const auto index = static_cast<zip_uint64_t>(found - names_.begin());
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(zip_, index, 0, &stat) != 0)
    throw DocumentFault(quoted(name) + " в архиве повреждён");
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
    throw DocumentFault(quoted(name) + " в архиве зашифрован");
  const uint64_t limit = std::min(limits_.memberBytes, limits_.totalBytes - total_);
  const uint64_t totalLeft = limits_.totalBytes - total_;
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limit)
    throw tooLarge(name, stat.size <= totalLeft, limits_);
  std::string bytes;
  if (inflateWhole(zip_, index, stat, bytes)) {
    total_ += bytes.size();
    return bytes;
  }
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip_, index, 0));
  if (!file) throw DocumentFault(quoted(name) + " в архиве не читается");
  if (stat.valid & ZIP_STAT_SIZE) bytes.reserve(stat.size);
  char buffer[65536];
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
    if (got < 0) throw DocumentFault(quoted(name) + " в архиве повреждён");
    if (got == 0) break;
    if (bytes.size() + static_cast<uint64_t>(got) > limit)
      throw tooLarge(name, bytes.size() + got <= totalLeft, limits_);
    bytes.append(buffer, static_cast<size_t>(got));
  }
  total_ += bytes.size();
  return bytes;
}

// The second signature is that of the end record, with which an archive without members begins.
bool looksLikeZip(std::string_view head) {
  return head.starts_with(std::string_view("PK\3\4", 4)) ||
         head.starts_with(std::string_view("PK\5\6", 4));
}
