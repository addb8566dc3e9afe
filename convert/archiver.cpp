#include "archiver.h"

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "manifest.h"
#include "run_error.h"
#include "safe_file.h"

namespace {

const char kManifest[] = "META-INF/MANIFEST.MF";

struct Discard {
  void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, Discard>;

RunError archiveError(const std::filesystem::path& archive, const std::string& reason,
                      int err = 0) {
  return RunError("ArchiveError", "Не удалось собрать архив " + quotedPath(archive) + ": " + reason,
                  err);
}

std::string zipReason(zip_t* za) { return zip_error_strerror(zip_get_error(za)); }

std::vector<std::string> listedNames(const std::filesystem::path& listFile) {
  std::string text = readWholeFile(listFile);
  std::vector<std::string> names;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (end > at) names.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return names;
}

Archive openArchive(const std::filesystem::path& archive) {
  int code = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_CHECKCONS, &code);
  if (za == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string reason = zip_error_strerror(&error);
    int err = zip_error_code_system(&error);
    zip_error_fini(&error);
    throw archiveError(archive, reason, err);
  }
  return Archive(za);
}

void addFile(zip_t* za, const std::filesystem::path& archive, const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) throw fileError("ArchiveError", "Нет файла", name, errno);
  zip_source_t* source = zip_source_file(za, name.c_str(), 0, -1);
  if (source == nullptr) throw archiveError(archive, zipReason(za));
  std::string entry = std::filesystem::path(name).filename().string();
  zip_int64_t index = zip_file_add(za, entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_RAW);
  if (index < 0) {
    zip_source_free(source);
    throw archiveError(archive, zipReason(za));
  }
  if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) != 0)
    throw archiveError(archive, zipReason(za));
}

std::string readEntry(zip_t* za, zip_uint64_t index, const std::filesystem::path& archive) {
  zip_stat_t st;
  if (zip_stat_index(za, index, 0, &st) != 0) throw archiveError(archive, zipReason(za));
  zip_file_t* file = zip_fopen_index(za, index, 0);
  if (file == nullptr) throw archiveError(archive, zipReason(za));
  std::string data(st.size, '\0');
  zip_int64_t got = zip_fread(file, data.data(), st.size);
  zip_fclose(file);
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
    throw archiveError(archive, "повреждён " + std::string(kManifest));
  return data;
}

void renameSuiteInManifest(zip_t* za, const std::filesystem::path& archive,
                           const std::string& suiteName) {
  zip_int64_t index = zip_name_locate(za, kManifest, 0);
  if (index < 0) throw archiveError(archive, std::string("нет ") + kManifest);
  std::string manifest =
      renameSuite(readEntry(za, static_cast<zip_uint64_t>(index), archive), suiteName);
  void* data = std::malloc(manifest.size());
  if (data == nullptr) throw archiveError(archive, std::strerror(ENOMEM), ENOMEM);
  std::memcpy(data, manifest.data(), manifest.size());
  zip_source_t* source = zip_source_buffer(za, data, manifest.size(), 1);
  if (source == nullptr) {
    std::free(data);
    throw archiveError(archive, zipReason(za));
  }
  // Replacing keeps the entry's index, so the manifest stays first.
  if (zip_file_replace(za, static_cast<zip_uint64_t>(index), source, 0) != 0) {
    zip_source_free(source);
    throw archiveError(archive, zipReason(za));
  }
  zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
}

}  // namespace

void addListedFiles(const std::filesystem::path& archive, const std::filesystem::path& listFile,
                    const std::string& suiteName) {
  std::vector<std::string> names = listedNames(listFile);
  Archive za = openArchive(archive);
  for (const std::string& name : names) addFile(za.get(), archive, name);
  renameSuiteInManifest(za.get(), archive, suiteName);
  if (zip_close(za.get()) != 0) throw archiveError(archive, zipReason(za.get()));
  za.release();
}
