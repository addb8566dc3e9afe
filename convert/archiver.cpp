#include "archiver.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "deflate_pool.h"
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

// What libzip's callback needs to hand one deflated file to the archive.
struct DeflatedSource {
  DeflatePool* pool;
  size_t index;
  zip_error_t error;
  const DeflatedFile* file = nullptr;
  uint64_t at = 0;
};

int errnoOf(const RunError& e) { return e.code() != 0 ? e.code() : EIO; }

// Serves the pool's deflate stream as data already compressed, with its size and CRC, so
// zip_close copies it as is instead of compressing it again.
zip_int64_t serveDeflated(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* source = static_cast<DeflatedSource*>(userdata);
  try {
    switch (cmd) {
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
      case ZIP_SOURCE_STAT: {
        const DeflatedFile& file = source->pool->get(source->index);
        auto* st = static_cast<zip_stat_t*>(data);
        if (len < sizeof *st) {
          zip_error_set(&source->error, ZIP_ER_INVAL, 0);
          return -1;
        }
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                    ZIP_STAT_MTIME;
        st->size = file.size;
        st->comp_size = file.compressedSize;
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = file.crc;
        st->mtime = file.mtime;
        return sizeof *st;
      }
      case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        // The file's permissions, as libzip's own file source records them.
        const DeflatedFile& file = source->pool->get(source->index);
        auto* attributes = static_cast<zip_file_attributes_t*>(data);
        if (len < sizeof *attributes) {
          zip_error_set(&source->error, ZIP_ER_INVAL, 0);
          return -1;
        }
        zip_file_attributes_init(attributes);
        attributes->valid =
            ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
        attributes->host_system = ZIP_OPSYS_UNIX;
        attributes->external_file_attributes = static_cast<zip_uint32_t>(file.mode & 0xFFFF) << 16;
        return sizeof *attributes;
      }
      case ZIP_SOURCE_OPEN:
        source->file = &source->pool->get(source->index);
        source->at = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        uint64_t n = std::min<uint64_t>(len, source->file->data.size() - source->at);
        std::memcpy(data, source->file->data.data() + source->at, n);
        source->at += n;
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE:
        // Written out: only the sizes and CRC are needed from here on.
        source->pool->release(source->index);
        source->file = nullptr;
        return 0;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, len);
      case ZIP_SOURCE_FREE:
        zip_error_fini(&source->error);
        delete source;
        return 0;
      default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  } catch (const RunError& e) {
    // addListedFiles reports the worker's own error once zip_close has failed.
    zip_error_set(&source->error, ZIP_ER_READ, errnoOf(e));
  } catch (const std::bad_alloc&) {
    zip_error_set(&source->error, ZIP_ER_MEMORY, 0);
  } catch (...) {
    // Nothing may unwind through libzip.
    zip_error_set(&source->error, ZIP_ER_INTERNAL, 0);
  }
  return -1;
}

// Throws the error a worker met, which names the file and the system's reason, or else libzip's.
[[noreturn]] void failWith(zip_t* za, const std::filesystem::path& archive, DeflatePool& pool) {
  if (std::exception_ptr failure = pool.failure()) {
    try {
      std::rethrow_exception(failure);
    } catch (const RunError&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw archiveError(archive, std::strerror(ENOMEM), ENOMEM);
    } catch (const std::exception& e) {
      throw archiveError(archive, e.what());
    }
  }
  throw archiveError(archive, zipReason(za));
}

void addFile(zip_t* za, const std::filesystem::path& archive, const std::string& name,
             DeflatePool& pool, size_t index) {
  auto* state = new DeflatedSource{&pool, index, {}};
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function(za, serveDeflated, state);
  if (source == nullptr) {
    zip_error_fini(&state->error);
    delete state;
    throw archiveError(archive, zipReason(za));
  }
  std::string entry = std::filesystem::path(name).filename().string();
  // No zip_set_file_compression: the default method takes the stream's deflate as it is, while
  // another method would make libzip inflate it and compress it once more.
  if (zip_file_add(za, entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_RAW) < 0) {
    zip_source_free(source);
    failWith(za, archive, pool);
  }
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
  addListedFiles(archive, listFile, suiteName, availableCores());
}

void addListedFiles(const std::filesystem::path& archive, const std::filesystem::path& listFile,
                    const std::string& suiteName, unsigned workers, int level) {
  std::vector<std::string> names = listedNames(listFile);
  std::unique_ptr<DeflatePool> pool;
  try {
    pool = std::make_unique<DeflatePool>(names, workers, level);
  } catch (const std::system_error& e) {
    throw archiveError(archive, e.what(), e.code().value());
  } catch (const std::bad_alloc&) {
    throw archiveError(archive, std::strerror(ENOMEM), ENOMEM);
  }
  // Declared after the pool, so libzip lets go of its sources before the pool goes.
  Archive za = openArchive(archive);
  for (size_t i = 0; i < names.size(); ++i) addFile(za.get(), archive, names[i], *pool, i);
  renameSuiteInManifest(za.get(), archive, suiteName);
  if (zip_close(za.get()) != 0) failWith(za.get(), archive, *pool);
  za.release();
}
