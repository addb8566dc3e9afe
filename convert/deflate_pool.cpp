#include "deflate_pool.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "run_error.h"

namespace {

// Files each worker may deflate ahead of the archive writer: enough to keep every core busy
// while the writer copies, small enough that a large book never sits in memory.
constexpr size_t kLeadPerWorker = 8;

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, FreeCompressor>;

Compressor newCompressor(int level) {
  Compressor c(libdeflate_alloc_compressor(level));
  if (!c) throw std::bad_alloc();
  return c;
}

DeflatedFile deflateWith(libdeflate_compressor* c, const char* bytes, size_t n,
                         std::vector<char>& scratch) {
  scratch.resize(libdeflate_deflate_compress_bound(c, n));
  size_t packed = libdeflate_deflate_compress(c, bytes, n, scratch.data(), scratch.size());
  DeflatedFile file;
  // Copied to its exact size: thousands of them wait for the writer.
  file.data.assign(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(packed));
  file.size = n;
  file.compressedSize = packed;
  file.crc = libdeflate_crc32(0, bytes, n);
  return file;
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

// Reads the whole file into bytes and returns its status. Throws RunError.
struct stat readFile(const std::string& name, std::vector<char>& bytes) {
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

}  // namespace

DeflatedFile deflateBytes(const char* bytes, size_t n, int level) {
  Compressor c = newCompressor(level);
  std::vector<char> scratch;
  return deflateWith(c.get(), bytes, n, scratch);
}

unsigned availableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

DeflatePool::DeflatePool(std::vector<std::string> files, unsigned workers, int level)
    : files_(std::move(files)), slots_(files_.size()), level_(level) {
  unsigned n = static_cast<unsigned>(std::clamp<size_t>(files_.size(), 1, std::max(1u, workers)));
  lead_ = kLeadPerWorker * n;
  try {
    for (unsigned i = 0; i < n; ++i) threads_.emplace_back(&DeflatePool::work, this);
  } catch (...) {
    // Without a thread to spare, the ones already started do all the work.
    if (threads_.empty()) throw;
  }
}

DeflatePool::~DeflatePool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  claimable_.notify_all();
  for (std::thread& t : threads_) t.join();
}

const DeflatedFile& DeflatePool::get(size_t index) {
  std::unique_lock lock(mutex_);
  if (index + 1 > taken_) {
    taken_ = index + 1;
    claimable_.notify_all();
  }
  finished_.wait(lock, [&] { return slots_[index].done; });
  if (slots_[index].error) {
    if (!failure_) failure_ = slots_[index].error;
    std::rethrow_exception(slots_[index].error);
  }
  return slots_[index].file;
}

std::exception_ptr DeflatePool::failure() {
  std::lock_guard lock(mutex_);
  return failure_;
}

void DeflatePool::release(size_t index) {
  std::vector<char> freed;
  std::lock_guard lock(mutex_);
  freed.swap(slots_[index].file.data);
}

void DeflatePool::work() {
  std::vector<char> raw;
  std::vector<char> scratch;
  Compressor compressor;
  for (;;) {
    size_t index;
    {
      std::unique_lock lock(mutex_);
      claimable_.wait(lock,
                      [&] { return stop_ || next_ >= files_.size() || next_ < taken_ + lead_; });
      if (stop_ || next_ >= files_.size()) return;
      index = next_++;
    }
    Slot result;
    try {
      if (!compressor) compressor = newCompressor(level_);
      struct stat st = readFile(files_[index], raw);
      result.file = deflateWith(compressor.get(), raw.data(), raw.size(), scratch);
      result.file.mtime = st.st_mtime;
      result.file.mode = st.st_mode;
    } catch (...) {
      result.error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      slots_[index].file = std::move(result.file);
      slots_[index].error = result.error;
      slots_[index].done = true;
    }
    finished_.notify_all();
  }
}
