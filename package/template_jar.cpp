#include "package/template_jar.h"

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>

#include "fs/run_error.h"
#include "fs/safe_file.h"
#include "package/deflate_pool.h"
#include "package/manifest.h"

namespace {

const char kKind[] = "FileCopyError";
// The manifest is one small entry: the strongest level costs nothing here.
constexpr int kManifestLevel = 12;
// A reader template is some tens of kilobytes; a file far larger is none.
constexpr off_t kMaxTemplate = 64 << 20;

// What is wrong with a damaged template, in the words the messages have always had.
const char kNotZip[] = "Not a zip archive";
const char kInconsistent[] = "Zip archive inconsistent";
const char kCrcError[] = "CRC error";

// The archive's records: the signature each starts with, and its length before the names.
struct Record {
  uint32_t signature;
  size_t bytes;
};
constexpr Record kLocal{0x04034b50, 30};
constexpr Record kCentral{0x02014b50, 46};
constexpr Record kEnd{0x06054b50, 22};
enum Flag : uint16_t { kEncryptedFlag = 1, kDescriptorFlag = 8 };
enum Method : uint16_t { kStored = 0, kDeflated = 8 };

RunError damaged(const std::filesystem::path& path, const std::string& reason) {
  return RunError(kKind, "Шаблон " + quotedPath(path) + " повреждён: " + reason, 0);
}

std::string readTemplateFile(const std::filesystem::path& path) {
  const char kOpenFailed[] = "Не удалось открыть шаблон";
  std::optional<InFile> in;
  try {
    in.emplace(path);
  } catch (const RunError& e) {
    throw fileError(kKind, kOpenFailed, path, e.code());
  }
  if (in->isFolder()) throw fileError(kKind, kOpenFailed, path, EISDIR);
  if (!in->isRegular()) throw fileError(kKind, kOpenFailed, path, EINVAL);
  if (in->size() > kMaxTemplate) throw fileError(kKind, kOpenFailed, path, EFBIG);
  try {
    return readUpTo(*in, static_cast<size_t>(in->size()));
  } catch (const RunError& e) {
    throw fileError(kKind, "Не удалось прочитать шаблон", path, e.code());
  }
}

// The little-endian number of width bytes at at, which the caller has seen to lie in bytes.
uint32_t numberAt(std::string_view bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

// An entry as the central directory and its local header agree on it.
struct Entry {
  std::string_view name;
  EntryInfo info;
  std::string_view data;  // as stored
  uint16_t flags;
  size_t header;  // where its local header begins
};

// Returns the time of a DOS date and time, taken as local time, as the jar writer gives it back.
time_t timeOfDos(uint32_t dosTime) {
  struct tm t {};
  // Whether daylight saving time was in effect is mktime's to tell.
  t.tm_isdst = -1;
  t.tm_year = static_cast<int>((dosTime >> 25) & 127) + 80;
  t.tm_mon = static_cast<int>((dosTime >> 21) & 15) - 1;
  t.tm_mday = static_cast<int>((dosTime >> 16) & 31);
  t.tm_hour = static_cast<int>((dosTime >> 11) & 31);
  t.tm_min = static_cast<int>((dosTime >> 5) & 63);
  t.tm_sec = static_cast<int>((dosTime << 1) & 62);
  return mktime(&t);
}

// Returns the offset of the end record: the last one within reach of the file's end.
size_t endRecordOf(std::string_view zip, const std::filesystem::path& path) {
  if (zip.size() < kEnd.bytes) throw damaged(path, kNotZip);
  // The end record's comment, which follows it, is at most this long.
  constexpr size_t kMaxComment = 0xFFFF;
  const size_t lowest = zip.size() - kEnd.bytes - std::min(zip.size() - kEnd.bytes, kMaxComment);
  for (size_t at = zip.size() - kEnd.bytes + 1; at-- > lowest;)
    if (numberAt(zip, at, 4) == kEnd.signature) return at;
  throw damaged(path, kNotZip);
}

// Returns the entry whose local header is at offset, its fields checked against the central
// directory's record central: they must say the same, and its data lie before the directory.
Entry localEntry(std::string_view zip, std::string_view central, size_t directory,
                 const std::filesystem::path& path) {
  const size_t nameBytes = numberAt(central, 28, 2);
  const size_t offset = numberAt(central, 42, 4);
  if (offset > directory || directory - offset < kLocal.bytes ||
      numberAt(zip, offset, 4) != kLocal.signature)
    throw damaged(path, kInconsistent);
  const std::string_view local = zip.substr(offset, kLocal.bytes);
  const uint16_t flags = static_cast<uint16_t>(numberAt(central, 8, 2));
  // Version needed, flags, method, time and date; then CRC and sizes, which an entry followed
  // by a data descriptor leaves zero in its local header; then the name's length.
  const bool described = (flags & kDescriptorFlag) != 0 &&
                         local.substr(14, 12).find_first_not_of('\0') == std::string_view::npos;
  if (local.substr(4, 10) != central.substr(6, 10) ||
      (!described && local.substr(14, 12) != central.substr(16, 12)) ||
      local.substr(26, 2) != central.substr(28, 2))
    throw damaged(path, kInconsistent);
  const size_t dataAt = offset + kLocal.bytes + nameBytes + numberAt(local, 28, 2);
  const size_t stored = numberAt(central, 20, 4);
  if (dataAt > directory || directory - dataAt < stored ||
      zip.substr(offset + kLocal.bytes, nameBytes) != central.substr(kCentral.bytes, nameBytes))
    throw damaged(path, kInconsistent);
  EntryInfo info{static_cast<uint16_t>(numberAt(central, 10, 2)),
                 numberAt(central, 16, 4),
                 numberAt(central, 24, 4),
                 timeOfDos(numberAt(central, 12, 4)),
                 numberAt(central, 38, 4),
                 static_cast<uint8_t>(numberAt(central, 4, 2) >> 8)};
  return {central.substr(kCentral.bytes, nameBytes), info, zip.substr(dataAt, stored), flags,
          offset};
}

// Refuses entries whose stored bytes overlap: records that all name the same bytes would have
// them copied and checked once each, far more work than the file's size.
void refuseOverlaps(const std::vector<Entry>& entries, std::string_view zip,
                    const std::filesystem::path& path) {
  std::vector<std::pair<size_t, size_t>> spans;
  spans.reserve(entries.size());
  for (const Entry& entry : entries)
    spans.emplace_back(entry.header,
                       static_cast<size_t>(entry.data.data() - zip.data()) + entry.data.size());
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i)
    if (spans[i].first < spans[i - 1].second) throw damaged(path, kInconsistent);
}

// Returns every entry of the archive zip in the central directory's order, each checked
// against its local header, before any is read: a damaged archive is refused whole.
std::vector<Entry> entriesOf(std::string_view zip, const std::filesystem::path& path) {
  const size_t end = endRecordOf(zip, path);
  if (numberAt(zip, end + 4, 2) != 0 || numberAt(zip, end + 6, 2) != 0)
    throw damaged(path, "Multi-disk zip archives not supported");
  const size_t count = numberAt(zip, end + 10, 2);
  const size_t directory = numberAt(zip, end + 16, 4);
  if (numberAt(zip, end + 8, 2) != count ||
      end + kEnd.bytes + numberAt(zip, end + 20, 2) != zip.size() || directory > end ||
      end - directory != numberAt(zip, end + 12, 4))
    throw damaged(path, kInconsistent);
  std::vector<Entry> entries;
  size_t at = directory;
  for (size_t i = 0; i < count; ++i) {
    if (end - at < kCentral.bytes || numberAt(zip, at, 4) != kCentral.signature)
      throw damaged(path, kInconsistent);
    const size_t length = kCentral.bytes + numberAt(zip, at + 28, 2) + numberAt(zip, at + 30, 2) +
                          numberAt(zip, at + 32, 2);
    if (end - at < length) throw damaged(path, kInconsistent);
    entries.push_back(localEntry(zip, zip.substr(at, length), directory, path));
    at += length;
  }
  if (at != end) throw damaged(path, kInconsistent);
  refuseOverlaps(entries, zip, path);
  return entries;
}

struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Returns the entry's bytes inflated, as many as it says it holds.
std::string inflated(const Entry& entry, const std::string& name,
                     const std::filesystem::path& path) {
  // Deflate packs no more than 1032 bytes into one, and no file of a template is larger than a
  // template may be: a larger size is a lie, not to be allocated.
  if (entry.info.size / 1032 > entry.data.size() || entry.info.size > kMaxTemplate)
    throw damaged(path, name + ": " + kInconsistent);
  std::unique_ptr<libdeflate_decompressor, FreeDecompressor> inflater(
      libdeflate_alloc_decompressor());
  if (!inflater) throw std::bad_alloc();
  std::string text(entry.info.size, '\0');
  size_t read = 0;
  size_t written = 0;
  const libdeflate_result result =
      libdeflate_deflate_decompress_ex(inflater.get(), entry.data.data(), entry.data.size(),
                                       text.data(), text.size(), &read, &written);
  if (result == LIBDEFLATE_BAD_DATA) throw damaged(path, name + ": Zlib error: data error");
  if (result != LIBDEFLATE_SUCCESS || read != entry.data.size())
    throw damaged(path, name + ": " + kInconsistent);
  text.resize(written);
  return text;
}

// Returns the entry's bytes unpacked, checked to be as long as it says and to match its CRC.
std::string unpacked(const Entry& entry, const std::filesystem::path& path) {
  const std::string name(entry.name);
  if ((entry.flags & kEncryptedFlag) != 0)
    throw damaged(path, name + ": Encryption method not supported");
  std::string text;
  if (entry.info.method == kStored)
    text = entry.data;
  else if (entry.info.method == kDeflated)
    text = inflated(entry, name, path);
  else
    throw damaged(path, name + ": Compression method not supported");
  if (text.size() != entry.info.size) throw damaged(path, name + ": " + kInconsistent);
  if (crcOf(text.data(), text.size()) != entry.info.crc)
    throw damaged(path, name + ": " + kCrcError);
  return text;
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
  bool manifest = false;
  for (const Entry& entry : entriesOf(jar.bytes, path)) {
    std::string text = unpacked(entry, path);
    jar.entries.push_back({std::string(entry.name), entry.info, std::string(entry.data)});
    if (entry.name == kManifestEntry) {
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
      info.method = kDeflated;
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
