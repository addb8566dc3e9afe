#include "package/archiver.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "fs/run_error.h"
#include "fs/safe_file.h"
#include "package/manifest.h"

namespace {

RunError archiveError(const std::filesystem::path& archive, const std::string& reason,
                      int err = 0) {
  return RunError("ArchiveError", "Не удалось собрать архив " + quotedPath(archive) + ": " + reason,
                  err);
}

std::string_view fileNamePart(std::string_view name) {
  size_t slash = name.find_last_of('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// Pieces each deflating thread is asked for at least: a small book's pieces are packed
// sooner by fewer threads than by one a core, each woken in turn by the caller.
constexpr size_t kPiecesPerThread = 8;

// Returns how many threads, the caller's included, deflate pieces pieces, threads at most.
unsigned threadsFor(size_t pieces, unsigned threads) {
  const size_t wanted = std::max<size_t>(1, (pieces + kPiecesPerThread - 1) / kPiecesPerThread);
  return static_cast<unsigned>(std::min<size_t>(threads, wanted));
}

// Runs step, a file operation on the archive's temporary, its failure told as the archive's.
template <typename Step>
auto asArchiveStep(const std::filesystem::path& archive, Step step) {
  try {
    return step();
  } catch (const RunError& e) {
    throw archiveError(archive, systemReason(e.code()), e.code());
  }
}

uint32_t attributesOf(mode_t mode) { return static_cast<uint32_t>(mode & 0xFFFF) << 16; }

}  // namespace

Archiver::Archiver(const TemplateJar& templateJar, const std::filesystem::path& archive,
                   std::vector<std::string> names, const std::string& suiteName, ThreadPool& pool,
                   int level, std::filesystem::path temporary)
    : archive_(archive), temporary_(std::move(temporary)) {
  size_t bytes = 0;
  for (const std::string& name : names) bytes += name.size();
  nameBytes_.reserve(bytes);
  nameEnds_.reserve(names.size());
  for (const std::string& name : names) {
    nameBytes_ += name;
    nameEnds_.push_back(static_cast<uint32_t>(nameBytes_.size()));
  }
  // Let the list go now: the packed copy is all that is kept.
  names = {};
  try {
    start(templateJar, suiteName, pool, level);
  } catch (...) {
    pool_.reset();
    failure_ = std::current_exception();
  }
}

Archiver::~Archiver() {
  pool_.reset();
  out_.reset();
  if (!temporary_.empty() && !finished_) removeFile(temporary_);
}

void Archiver::start(const TemplateJar& templateJar, const std::string& suiteName, ThreadPool& pool,
                     int level) {
  if (!archive_.empty()) createTemporary();
  writer_ = std::make_unique<JarWriter>(out_.get(), archive_);
  writer_->reserve(nameEnds_.size());
  // Made before the template's entries are written, but no piece reaches the writer before
  // this returns.
  pool_ = std::make_unique<DeflatePool>(pool, threadsFor(nameEnds_.size(), pool.threads()), level,
                                        [this](const DeflatedPiece& p) { write(p); });
  copyTemplate(templateJar, suiteName);
}

void Archiver::createTemporary() {
  // The archive's folder is the run's own, so a fixed name beside it is free.
  if (temporary_.empty()) {
    temporary_ = archive_;
    temporary_ += ".part";
  }
  try {
    out_ = asArchiveStep(archive_, [this] { return std::make_unique<OutFile>(temporary_); });
  } catch (...) {
    // What stands under the name is not this archive's to remove.
    temporary_.clear();
    throw;
  }
  fileMode_ = asArchiveStep(archive_, [this] { return out_->mode(); });
}

void Archiver::copyTemplate(const TemplateJar& templateJar, const std::string& suiteName) {
  templateNames_ =
      writeTemplateEntries(templateJar, suiteName, *writer_,
                           [this](const std::string& entry) { return isListed(entry); });
}

bool Archiver::isListed(const std::string& entry) const {
  for (size_t i = 0; i < nameEnds_.size(); ++i)
    if (fileNamePart(listedName(i)) == entry) return true;
  return false;
}

std::string_view Archiver::listedName(size_t i) const {
  size_t from = i == 0 ? 0 : nameEnds_[i - 1];
  return std::string_view(nameBytes_).substr(from, nameEnds_[i] - from);
}

std::string_view Archiver::entryName(size_t entry) const {
  if (entry < templateNames_.size()) return templateNames_[entry];
  return fileNamePart(listedName(entry - templateNames_.size()));
}

void Archiver::write(const DeflatedPiece& piece) {
  EntryInfo info{ZIP_CM_DEFLATE,           piece.crc,     piece.size, piece.mtime,
                 attributesOf(piece.mode), ZIP_OPSYS_UNIX};
  writer_->add(entryName(writer_->entries()), info, piece.data, piece.compressedSize);
}

void Archiver::takeChunk(int32_t index, const char* bytes, size_t n) {
  if (failure_) return;
  if (static_cast<size_t>(index) != handed_ || handed_ >= nameEnds_.size()) {
    failure_ = std::make_exception_ptr(std::logic_error("chunk handed over out of order"));
    return;
  }
  ++handed_;
  // A failed pool drops the rest; finish() tells why.
  pool_->add(bytes, n, fileMode_, time(nullptr));
}

uint64_t Archiver::size() const { return writer_ ? writer_->size() : 0; }

void Archiver::finish() {
  try {
    if (failure_) std::rethrow_exception(failure_);
    if (handed_ != nameEnds_.size()) throw std::logic_error("a listed file was not handed over");
    pool_->finish();
    writer_->finish([this](size_t entry) { return entryName(entry); });
    if (archive_.empty()) {
      finished_ = true;
      return;
    }
    asArchiveStep(archive_, [this] {
      out_->close();
      moveFile(temporary_, archive_);
    });
    finished_ = true;
  } catch (...) {
    fail(std::current_exception());
  }
}

// Throws error as the archive's own: a RunError as it is, anything else naming the archive.
void Archiver::fail(std::exception_ptr error) const {
  try {
    std::rethrow_exception(error);
  } catch (const RunError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw archiveError(archive_, systemReason(ENOMEM), ENOMEM);
  } catch (const std::system_error& e) {
    throw archiveError(archive_, e.what(), e.code().value());
  } catch (const std::exception& e) {
    throw archiveError(archive_, e.what());
  }
}
