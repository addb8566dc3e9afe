#include "archiver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <random>
#include <stdexcept>

#include "manifest.h"
#include "run_error.h"

namespace {

// The manifest is one small entry: the strongest level costs nothing here.
constexpr int kManifestLevel = 12;

RunError archiveError(const std::filesystem::path& archive, const std::string& reason,
                      int err = 0) {
  return RunError("ArchiveError", "Не удалось собрать архив " + quotedPath(archive) + ": " + reason,
                  err);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads a whole listed file into bytes and returns its status. Throws RunError.
struct stat readListedFile(const std::string& name, std::vector<char>& bytes) {
  Fd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0)
    throw fileError("ArchiveError", errno == ENOENT ? "Нет файла" : "Не удалось открыть файл", name,
                    errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0)
    throw fileError("ArchiveError", "Не удалось прочитать файл", name, errno);
  // The size is only a hint: the file is read to its end, however long it is by now.
  bytes.resize(static_cast<size_t>(std::max<off_t>(st.st_size, 0)) + 1);
  size_t have = 0;
  for (;;) {
    if (have == bytes.size()) bytes.resize(bytes.size() * 2);
    ssize_t got = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw fileError("ArchiveError", "Не удалось прочитать файл", name, errno);
    }
    have += static_cast<size_t>(got);
  }
  bytes.resize(have);
  return st;
}

std::string_view fileNamePart(std::string_view name) {
  size_t slash = name.find_last_of('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

uint32_t attributesOf(mode_t mode) { return static_cast<uint32_t>(mode & 0xFFFF) << 16; }

}  // namespace

Archiver::Archiver(const TemplateJar& templateJar, const std::filesystem::path& archive,
                   std::vector<std::string> names, const std::string& suiteName, unsigned threads,
                   int level)
    : archive_(archive) {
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
    start(templateJar, suiteName, threads, level);
  } catch (...) {
    failure_ = std::current_exception();
  }
}

Archiver::~Archiver() {
  pool_.reset();
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty() && !finished_) ::unlink(temporary_.c_str());
}

void Archiver::start(const TemplateJar& templateJar, const std::string& suiteName, unsigned threads,
                     int level) {
  createTemporary();
  writer_ = std::make_unique<JarWriter>(fd_, archive_);
  writer_->reserve(nameEnds_.size());
  copyTemplate(templateJar, suiteName);
  pool_ =
      std::make_unique<DeflatePool>(threads, level, [this](const DeflatedPiece& p) { write(p); });
}

void Archiver::createTemporary() {
  // The name libzip would give its temporary, so a killed start's one is known and swept away.
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; fd_ < 0; ++attempt) {
    std::string suffix(6, 'X');
    for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
    temporary_ = archive_;
    temporary_ += "." + suffix;
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
      int err = errno;
      temporary_.clear();
      throw archiveError(archive_, std::strerror(err), err);
    }
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw archiveError(archive_, std::strerror(errno), errno);
  fileMode_ = st.st_mode;
}

void Archiver::copyTemplate(const TemplateJar& templateJar, const std::string& suiteName) {
  for (const TemplateEntry& entry : templateJar.entries) {
    if (isListed(entry.name)) continue;
    if (entry.name == kManifestEntry) {
      std::string text = renameSuite(templateJar.manifest, suiteName);
      std::vector<char> packed = deflateBytes(text.data(), text.size(), kManifestLevel);
      EntryInfo info = entry.info;
      info.method = ZIP_CM_DEFLATE;
      info.crc = crcOf(text.data(), text.size());
      info.size = text.size();
      writer_->add(entry.name, info, packed.data(), packed.size());
    } else {
      // Copied as stored: the reader's own files are not compressed again.
      writer_->add(entry.name, entry.info, entry.data.data(), entry.data.size());
    }
    templateNames_.push_back(entry.name);
  }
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
  pool_->add(bytes, n, fileMode_, time(nullptr));
}

void Archiver::finish() {
  try {
    if (failure_) std::rethrow_exception(failure_);
    std::vector<char> bytes;
    for (; handed_ < nameEnds_.size(); ++handed_) {
      struct stat st = readListedFile(std::string(listedName(handed_)), bytes);
      pool_->add(bytes.data(), bytes.size(), st.st_mode, st.st_mtime);
    }
    pool_->finish();
    writer_->finish([this](size_t entry) { return entryName(entry); });
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw archiveError(archive_, std::strerror(errno), errno);
    if (::rename(temporary_.c_str(), archive_.c_str()) != 0)
      throw archiveError(archive_, std::strerror(errno), errno);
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
    throw archiveError(archive_, std::strerror(ENOMEM), ENOMEM);
  } catch (const std::system_error& e) {
    throw archiveError(archive_, e.what(), e.code().value());
  } catch (const std::exception& e) {
    throw archiveError(archive_, e.what());
  }
}

void addListedFiles(const std::filesystem::path& archive, std::vector<std::string> names,
                    const std::string& suiteName, unsigned threads, int level) {
  Archiver archiver(loadTemplate(archive), archive, std::move(names), suiteName, threads, level);
  archiver.finish();
}
