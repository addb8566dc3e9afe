#include "test_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zip.h>

#include <fstream>
#include <sstream>

#include "base/thread_pool.h"
#include "package/archiver.h"

TestFolder::TestFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "fobrent-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
  char* made = mkdtemp(pattern.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
  // Read before the change below, or the destructor would have nowhere to return to.
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

TestFolder::~TestFolder() {
  // The calls below report through ec instead of throwing, because an exception leaving a
  // destructor would end the program. The working folder is left first, then removed.
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  // A test may have taken rights away from the folder; without them its content could not be
  // deleted.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::set<std::string> entriesUnder(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (auto& item : std::filesystem::recursive_directory_iterator(dir))
    names.insert(std::filesystem::relative(item.path(), dir).string());
  return names;
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // An EXPECT only records the failure, so the function goes on and returns an empty string.
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (auto& item : std::filesystem::directory_iterator(folder))
    names.insert(item.path().filename());
  return names;
}

std::string sampleBytes(size_t n) {
  std::string bytes(n, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    // The unsigned product wraps modulo 2^32, which is well defined, so the sequence is the same
    // everywhere.
    x = x * 1103515245u + 12345u;
    // The first 256 bytes count from 0 to 255, so all values appear only when n is at least 256.
    // After that each byte is bits 16 to 23 of the generator, as its lowest bits repeat with a
    // short period.
    bytes[i] = static_cast<char>(i < 256 ? i : (x >> 16) & 0xFF);
  }
  return bytes;
}

const char kTemplateManifest[] =
    "Manifest-Version: 1.0\r\nMIDlet-1: Fobrent, Fobrent.png, Fobrent\r\n"
    "MIDlet-Name: Fobrent\r\nMIDlet-Vendor: Zorq\r\nMIDlet-Version: 2.1\r\n"
    "MicroEdition-Profile: MIDP-2.0\r\nMicroEdition-Configuration: CLDC-1.1\r\n\r\n";

void writeTemplate(const std::filesystem::path& path, const std::string& manifest) {
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(za, nullptr);
  // The arrays are static and manifest belongs to the caller, so they outlive zip_close, which is
  // when libzip reads the buffers. The sizes leave out the terminating zero.
  static const char klass[] = "\xCA\xFE\xBA\xBE class";
  static const char icon[] = "\x89PNG icon";
  zip_file_add(za, "META-INF/MANIFEST.MF",
               zip_source_buffer(za, manifest.data(), manifest.size(), 0), 0);
  zip_file_add(za, "Fobrent.class", zip_source_buffer(za, klass, sizeof klass - 1, 0), 0);
  zip_file_add(za, "Fobrent.png", zip_source_buffer(za, icon, sizeof icon - 1, 0), 0);
  ASSERT_EQ(zip_close(za), 0);
}

std::vector<std::pair<std::string, ArchiveEntry>> readArchive(const std::filesystem::path& path) {
  std::vector<std::pair<std::string, ArchiveEntry>> entries;
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  EXPECT_NE(za, nullptr) << "not a valid archive: " << error;
  if (za == nullptr) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    std::string data(st.size, '\0');
    zip_file_t* file = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    EXPECT_EQ(zip_fread(file, data.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_fclose(file);
    entries.push_back({st.name, {data, st.comp_method}});
  }
  zip_discard(za);
  return entries;
}

void packFiles(const std::filesystem::path& templateJar, const std::filesystem::path& archive,
               const std::vector<std::pair<std::string, std::string>>& files,
               const std::string& suite, unsigned threads) {
  std::vector<std::string> names;
  for (const auto& file : files) names.push_back(file.first);
  ThreadPool pool(threads);
  Archiver archiver(loadTemplate(templateJar), archive, names, suite, pool);
  for (size_t i = 0; i < files.size(); ++i)
    archiver.takeChunk(static_cast<int32_t>(i), files[i].second.data(), files[i].second.size());
  archiver.finish();
}
