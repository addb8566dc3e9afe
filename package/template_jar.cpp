#include "package/template_jar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "fs/run_error.h"
#include "package/deflate_pool.h"
#include "package/manifest.h"

namespace {

const char kKind[] = "FileCopyError";
// The manifest is one small entry: the strongest level costs nothing here.
constexpr int kManifestLevel = 12;
// A reader template is some tens of kilobytes; a file far larger is none.
constexpr off_t kMaxTemplate = 64 << 20;

RunError damaged(const std::filesystem::path& path, const std::string& reason) {
  return RunError(kKind, "Шаблон " + quotedPath(path) + " повреждён: " + reason, 0);
}

std::string zipReason(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string reason = zip_error_strerror(&error);
  zip_error_fini(&error);
  return reason;
}

struct ClosedAtEnd {
  int fd;
  ~ClosedAtEnd() { ::close(fd); }
};

std::string readTemplateFile(const std::filesystem::path& path) {
  const char kOpenFailed[] = "Не удалось открыть шаблон";
  // O_NONBLOCK: a FIFO in the template's place must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw fileError(kKind, kOpenFailed, path, errno);
  ClosedAtEnd closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw fileError(kKind, kOpenFailed, path, errno);
  if (S_ISDIR(st.st_mode)) throw fileError(kKind, kOpenFailed, path, EISDIR);
  if (!S_ISREG(st.st_mode)) throw fileError(kKind, kOpenFailed, path, EINVAL);
  if (st.st_size > kMaxTemplate) throw fileError(kKind, kOpenFailed, path, EFBIG);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t have = 0;
  while (have < bytes.size()) {
    ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw fileError(kKind, "Не удалось прочитать шаблон", path, errno);
    }
    have += static_cast<size_t>(got);
  }
  bytes.resize(have);
  return bytes;
}

struct Discard {
  void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipReader = std::unique_ptr<zip_t, Discard>;

ZipReader openArchive(const std::string& bytes, const std::filesystem::path& path) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* za = source == nullptr ? nullptr
                                : zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (za == nullptr) {
    if (source != nullptr) zip_source_free(source);
    std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw damaged(path, reason);
  }
  return ZipReader(za);
}

// Returns entry index read whole, as stored (flags ZIP_FL_COMPRESSED) or uncompressed (0); the
// latter is where libzip inflates the data and checks its CRC.
std::string readEntry(zip_t* za, zip_uint64_t index, zip_flags_t flags, uint64_t size,
                      const std::string& name, const std::filesystem::path& path) {
  zip_file_t* file = zip_fopen_index(za, index, flags);
  if (file == nullptr) throw damaged(path, name + ": " + zip_strerror(za));
  // One byte more than the entry claims, to see it end where it says.
  std::string data(size + 1, '\0');
  zip_int64_t got = zip_fread(file, data.data(), data.size());
  std::string reason = got < 0 ? zip_file_strerror(file) : "";
  zip_fclose(file);
  if (got < 0) throw damaged(path, name + ": " + reason);
  if (static_cast<uint64_t>(got) != size)
    throw damaged(path, name + ": " + zipReason(ZIP_ER_INCONS));
  data.resize(size);
  return data;
}

TemplateEntry readTemplateEntry(zip_t* za, zip_uint64_t i, const std::filesystem::path& path,
                                std::string& text) {
  const char* raw = zip_get_name(za, i, ZIP_FL_ENC_RAW);
  if (raw == nullptr) throw damaged(path, zip_strerror(za));
  TemplateEntry entry{raw, {}, {}};
  zip_stat_t st;
  zip_uint8_t host = ZIP_OPSYS_UNIX;
  zip_uint32_t attributes = 0;
  if (zip_stat_index(za, i, 0, &st) != 0 ||
      zip_file_get_external_attributes(za, i, 0, &host, &attributes) != 0)
    throw damaged(path, entry.name + ": " + zip_strerror(za));
  entry.info = EntryInfo{st.comp_method, st.crc, st.size, st.mtime, attributes, host};
  text = readEntry(za, i, 0, st.size, entry.name, path);
  if (crcOf(text.data(), text.size()) != st.crc)
    throw damaged(path, entry.name + ": " + zipReason(ZIP_ER_CRC));
  entry.data = readEntry(za, i, ZIP_FL_COMPRESSED, st.comp_size, entry.name, path);
  return entry;
}

std::string attribute(const std::string& manifest, const char* key,
                      const std::filesystem::path& path) {
  std::optional<std::string> value = manifestValue(manifest, key);
  if (!value || value->empty())
    throw damaged(path, std::string("в ") + kManifestEntry + " нет " + key);
  return *value;
}

}  // namespace

TemplateJar loadTemplate(const std::filesystem::path& path) {
  TemplateJar jar;
  jar.path = path;
  jar.bytes = readTemplateFile(path);
  ZipReader za = openArchive(jar.bytes, path);
  bool manifest = false;
  zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    std::string text;
    jar.entries.push_back(readTemplateEntry(za.get(), i, path, text));
    if (jar.entries.back().name == kManifestEntry) {
      manifest = true;
      jar.manifest = std::move(text);
    }
  }
  if (!manifest) throw damaged(path, std::string("нет ") + kManifestEntry);
  jar.identity = {attribute(jar.manifest, "MIDlet-1", path),
                  attribute(jar.manifest, "MIDlet-Vendor", path),
                  attribute(jar.manifest, "MIDlet-Version", path)};
  return jar;
}

std::vector<std::string> writeTemplateEntries(
    const TemplateJar& templateJar, const std::string& suiteName, JarWriter& jar,
    const std::function<bool(const std::string&)>& replaced) {
  std::vector<std::string> names;
  for (const TemplateEntry& entry : templateJar.entries) {
    if (replaced && replaced(entry.name)) continue;
    if (entry.name == kManifestEntry) {
      std::string text = renameSuite(templateJar.manifest, suiteName);
      std::vector<char> packed = deflateBytes(text.data(), text.size(), kManifestLevel);
      EntryInfo info = entry.info;
      info.method = ZIP_CM_DEFLATE;
      info.crc = crcOf(text.data(), text.size());
      info.size = text.size();
      jar.add(entry.name, info, packed.data(), packed.size());
    } else {
      // Copied as stored: the reader's own files are not compressed again.
      jar.add(entry.name, entry.info, entry.data.data(), entry.data.size());
    }
    names.push_back(entry.name);
  }
  return names;
}
