// The limit: only the work a book package cannot do without, done as fast as we know how.
// Threads read the book's 15360-byte pieces, write each 0x1E as 0x2D and deflate them with
// libdeflate 7; the jar is written in order while they work (the template's entries, the
// pieces "0".."N", then "size", as the program's jar has them) by the program's JarWriter,
// which starts the writeback every few MiB so the disk keeps up, and fsynced at the end. No chunk
// files, checks or clean-up: whatever the program spends beyond this is its own overhead. Prints
// the seconds it took.
#include <fcntl.h>
#include <getopt.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/cores.h"
#include "fs/safe_file.h"
#include "package/deflate_pool.h"
#include "package/jar_writer.h"
#include "package/splitter.h"
#include "package/template_jar.h"

namespace {

// Pieces in hand per thread: enough that no thread waits for the writer, few enough to stay flat.
constexpr size_t kSlotsPerThread = 8;

[[noreturn]] void failWith(const std::string& what, const char* path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

uint32_t fileAttributes(const OutFile& file) {
  return static_cast<uint32_t>(file.mode() & 0xFFFF) << 16;
}

// Deflates the book's pieces on several threads and writes them to the jar in order: whoever
// finishes the piece next in line writes it and every finished one behind it.
class Pipeline {
 public:
  Pipeline(int book, const char* bookPath, size_t pieces, JarWriter& jar, const OutFile& jarFile,
           unsigned threads)
      : book_(book),
        bookPath_(bookPath),
        pieces_(pieces),
        jar_(jar),
        attributes_(fileAttributes(jarFile)),
        slots_(kSlotsPerThread * threads) {}

  // Runs threads - 1 threads beside the caller's until every piece is written.
  void run(unsigned threads) {
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back([this] { work(); });
    work();
    for (std::thread& t : workers) t.join();
    if (failure_) std::rethrow_exception(failure_);
  }

  // Returns the size file's text for the pieces read.
  std::string sizeText() const {
    return sizeFileText({0, static_cast<int32_t>(pieces_ - 1), static_cast<int32_t>(lastFill_)});
  }

 private:
  struct Compressor {
    Compressor() : c(libdeflate_alloc_compressor(kPackLevel)) {
      if (c == nullptr) throw std::bad_alloc();
    }
    ~Compressor() { libdeflate_free_compressor(c); }
    libdeflate_compressor* c;
  };

  struct Slot {
    std::vector<char> packed;
    size_t size = 0;
    uint32_t crc = 0;
    bool done = false;
  };

  void work() {
    try {
      Compressor compressor;
      std::vector<char> raw(kChunkSize);
      for (size_t i; (i = next_++) < pieces_;) {
        if (!waitForRoom(i)) return;
        size_t n = readPiece(i, raw.data());
        Slot& slot = slots_[i % slots_.size()];
        slot.packed.resize(libdeflate_deflate_compress_bound(compressor.c, kChunkSize));
        slot.packed.resize(libdeflate_deflate_compress(compressor.c, raw.data(), n,
                                                       slot.packed.data(), slot.packed.size()));
        slot.crc = crcOf(raw.data(), n);
        slot.size = n;
        finishPiece(slot);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      room_.notify_all();
    }
  }

  bool waitForRoom(size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [&] { return failure_ || i < written_ + slots_.size(); });
    return !failure_;
  }

  size_t readPiece(size_t i, char* raw) {
    off_t at = static_cast<off_t>(i) * kChunkSize;
    size_t have = 0;
    for (;;) {
      ssize_t got = ::pread(book_, raw + have, kChunkSize - have, at + static_cast<off_t>(have));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failWith("cannot read", bookPath_);
      if (got == 0) break;
      have += static_cast<size_t>(got);
      if (have == static_cast<size_t>(kChunkSize)) break;
    }
    for (char* c = raw; (c = static_cast<char*>(std::memchr(c, '\x1e', raw + have - c)));) *c = '-';
    if (i + 1 == pieces_) lastFill_ = have;
    return have;
  }

  void finishPiece(Slot& slot) {
    std::unique_lock<std::mutex> lock(mutex_);
    slot.done = true;
    if (writing_) return;
    writing_ = true;
    while (!failure_) {
      Slot& next = slots_[written_ % slots_.size()];
      if (!next.done) break;
      lock.unlock();
      try {
        write(next);
      } catch (...) {
        lock.lock();
        writing_ = false;
        throw;
      }
      lock.lock();
      next.done = false;
      ++written_;
      room_.notify_all();
    }
    writing_ = false;
  }

  void write(const Slot& slot) {
    std::string name = chunkName(static_cast<int32_t>(written_));
    EntryInfo info{8, slot.crc, slot.size, std::time(nullptr), attributes_, 3};
    jar_.add(name, info, slot.packed.data(), slot.packed.size());
  }

  int book_;
  const char* bookPath_;
  size_t pieces_;
  JarWriter& jar_;
  uint32_t attributes_;
  std::vector<Slot> slots_;  // a ring: piece i lives in slot i % size
  std::atomic<size_t> next_{0};
  size_t lastFill_ = 0;
  std::mutex mutex_;
  std::condition_variable room_;
  size_t written_ = 0;
  bool writing_ = false;
  std::exception_ptr failure_;
};

std::string suiteOf(const std::string& jar) {
  std::string name = jar.substr(jar.find_last_of('/') + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

double makeJar(const char* bookPath, const char* jarPath, const std::string& templatePath,
               unsigned threads) {
  auto start = std::chrono::steady_clock::now();
  // Read and checked as the program does.
  const TemplateJar templateJar = loadTemplate(templatePath);
  int book = ::open(bookPath, O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (book < 0 || ::fstat(book, &st) != 0) failWith("cannot open", bookPath);
  size_t pieces =
      std::max<size_t>(1, (static_cast<size_t>(st.st_size) + kChunkSize - 1) / kChunkSize);
  // Made here, so it is ours to remove when the run fails.
  std::optional<OutFile> out(std::in_place, jarPath);
  try {
    JarWriter jar(&*out, jarPath);
    std::vector<std::string> names = writeTemplateEntries(templateJar, suiteOf(jarPath), jar);
    jar.reserve(pieces + 1);
    Pipeline pipeline(book, bookPath, pieces, jar, *out, threads);
    pipeline.run(threads);
    std::string size = pipeline.sizeText();
    std::vector<char> packed = deflateBytes(size.data(), size.size(), kPackLevel);
    jar.add("size",
            {8, crcOf(size.data(), size.size()), size.size(), std::time(nullptr),
             fileAttributes(*out), 3},
            packed.data(), packed.size());
    std::string scratch;
    jar.finish([&](size_t i) -> std::string_view {
      if (i < names.size()) return names[i];
      scratch = i - names.size() < pieces ? chunkName(static_cast<int32_t>(i - names.size()))
                                          : std::string("size");
      return scratch;
    });
    out->sync();
    out->close();
  } catch (...) {
    out.reset();
    removeFile(jarPath);
    throw;
  }
  ::close(book);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

int usage() {
  std::fprintf(stderr,
               "usage: fobrent_limit [--threads N] [--template Fobrent.jar] BOOK JAR\n"
               "  N defaults to the cores this process may use; JAR must not exist yet.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = availableCores();
  std::string templateJar;
  static const option kOptions[] = {{"threads", required_argument, nullptr, 'j'},
                                    {"template", required_argument, nullptr, 't'},
                                    {nullptr, 0, nullptr, 0}};
  for (int c; (c = getopt_long(argc, argv, "j:t:", kOptions, nullptr)) != -1;) {
    if (c == 'j') {
      threads = static_cast<unsigned>(std::atoi(optarg));
      if (threads == 0) return usage();
    } else if (c == 't') {
      templateJar = optarg;
    } else {
      return usage();
    }
  }
  if (argc - optind != 2) return usage();
  if (templateJar.empty()) {
    // As cmake leaves it: build/Fobrent.jar, one folder above build/bench/fobrent_limit.
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe(self, n > 0 ? static_cast<size_t>(n) : 0);
    std::string bench = exe.substr(0, exe.find_last_of('/'));
    templateJar = bench.substr(0, bench.find_last_of('/')) + "/Fobrent.jar";
  }
  try {
    std::printf("%.9f\n", makeJar(argv[optind], argv[optind + 1], templateJar, threads));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fobrent_limit: %s\n", e.what());
    return 1;
  }
}
