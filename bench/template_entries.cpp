/*
 * Copies the entries of a template jar into a JarWriter through libzip, keeping their order.
 * Entries pass through in their compressed form, so no time goes into unpacking them; only the
 * manifest is unpacked, renamed and deflated again. Any failure leaves by exception, and the
 * archive handle is released on the way out.
 */
#include "template_entries.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

#include "deflate_pool.h"
#include "manifest.h"

namespace {

const char kManifest[] = "META-INF/MANIFEST.MF";

// zip_discard closes the archive without writing anything back, which suits one that is only read.
struct Discard {
  void operator()(zip_t* za) const { zip_discard(za); }
};

std::runtime_error templateError(const std::filesystem::path& templateJar, zip_t* za) {
  return std::runtime_error("cannot read " + templateJar.string() + ": " +
                            zip_error_strerror(zip_get_error(za)));
}

// Returns entry index as stored (ZIP_FL_COMPRESSED) or uncompressed (0).
std::string readEntry(zip_t* za, zip_uint64_t index, zip_flags_t flags, uint64_t n,
                      const std::filesystem::path& templateJar) {
  zip_file_t* file = zip_fopen_index(za, index, flags);
  if (file == nullptr) throw templateError(templateJar, za);
  std::string data(n, '\0');
  zip_int64_t got = zip_fread(file, data.data(), n);
  zip_fclose(file);
  // n must be the length that fits the flags: comp_size for stored bytes, size for unpacked ones.
  // A shorter read is treated as damage.
  if (got < 0 || static_cast<uint64_t>(got) != n)
    throw std::runtime_error("cannot read " + templateJar.string() + ": damaged entry");
  return data;
}

}  // namespace

std::vector<std::string> addTemplateEntries(const std::filesystem::path& templateJar,
                                            const std::string& suiteName, JarWriter& jar) {
  int code = 0;
  std::unique_ptr<zip_t, Discard> za(zip_open(templateJar.c_str(), ZIP_RDONLY, &code));
  if (!za) throw std::runtime_error("cannot open " + templateJar.string());
  std::vector<std::string> names;
  zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    zip_uint8_t host = ZIP_OPSYS_UNIX;
    zip_uint32_t attributes = 0;
    const char* name = zip_get_name(za.get(), i, ZIP_FL_ENC_RAW);
    if (name == nullptr || zip_stat_index(za.get(), i, 0, &st) != 0 ||
        zip_file_get_external_attributes(za.get(), i, 0, &host, &attributes) != 0)
      throw templateError(templateJar, za.get());
    EntryInfo info{st.comp_method, st.crc, st.size, st.mtime, attributes, host};
    std::string data;
    if (std::string(name) == kManifest) {
      std::string text = renameSuite(readEntry(za.get(), i, 0, st.size, templateJar), suiteName);
      std::vector<char> packed = deflateBytes(text.data(), text.size(), kSmallestLevel);
      // The new text has its own length and checksum, so the template's values no longer fit;
      // time, attributes and host are kept.
      info = {
          ZIP_CM_DEFLATE, crcOf(text.data(), text.size()), text.size(), st.mtime, attributes, host};
      data.assign(packed.begin(), packed.end());
    } else {
      // The raw bytes match the method, checksum and size already in info, so these go into the
      // jar unchanged.
      data = readEntry(za.get(), i, ZIP_FL_COMPRESSED, st.comp_size, templateJar);
    }
    jar.add(name, info, data.data(), data.size());
    names.emplace_back(name);
  }
  return names;
}
