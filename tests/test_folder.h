#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A fresh temporary folder that becomes the working folder for one test, and is removed after.
class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Returns every entry under dir, recursively, relative to it.
std::set<std::string> entriesUnder(const std::filesystem::path& dir);

// Writes bytes to path, creating or replacing it.
void writeBytes(const std::filesystem::path& path, const std::string& bytes);

// Returns the bytes of path; fails the test if it cannot be read.
std::string readBytes(const std::filesystem::path& path);

// Returns the names in folder, not looking into its subfolders.
std::set<std::string> namesIn(const std::filesystem::path& folder);

// Returns n bytes of varied content, with every byte value appearing.
std::string sampleBytes(size_t n);

// The manifest of the template writeTemplate makes by default, as the reader's own reads.
extern const char kTemplateManifest[];

// Writes a minimal template archive (manifest first, a class and an icon) at path.
void writeTemplate(const std::filesystem::path& path,
                   const std::string& manifest = kTemplateManifest);

// One entry of an archive as read back.
struct ArchiveEntry {
  std::string data;
  uint16_t method = 0;
};

// Returns the archive's entries, named, in their order; fails the test if it cannot be read.
std::vector<std::pair<std::string, ArchiveEntry>> readArchive(const std::filesystem::path& path);

// Packs files, (name, bytes) in order, behind the entries of templateJar into archive, as the
// run hands its chunks over, with the suite named suite, on threads threads. Throws RunError.
void packFiles(const std::filesystem::path& templateJar, const std::filesystem::path& archive,
               const std::vector<std::pair<std::string, std::string>>& files,
               const std::string& suite, unsigned threads = 2);
