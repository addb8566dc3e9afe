#include "zip_members.h"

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
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip_, index, 0));
  if (!file) throw DocumentFault(quoted(name) + " в архиве не читается");
  std::string bytes;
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

bool looksLikeZip(std::string_view head) {
  return head.starts_with(std::string_view("PK\3\4", 4)) ||
         head.starts_with(std::string_view("PK\5\6", 4));
}
