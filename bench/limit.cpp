// The limit: only the work a book package cannot do without. Reads the book, deflates its
// 15360-byte pieces with libdeflate 7 on every core the process may use, writes them as a jar
// and flushes it to the disk. No chunk files, no template, no checks: whatever the program
// spends beyond this is its own overhead. Usage: fobrent_limit BOOK JAR; prints the seconds.
#include <fcntl.h>
#include <libdeflate.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "deflate_pool.h"
#include "jar_writer.h"
#include "run_error.h"
#include "splitter.h"

namespace {

struct Piece {
  std::vector<char> packed;
  uint32_t crc = 0;
  size_t size = 0;
};

std::vector<char> readBook(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::string("cannot open ") + path);
  std::vector<char> bytes(static_cast<size_t>(::lseek(fd, 0, SEEK_END)));
  size_t have = 0;
  while (have < bytes.size()) {
    ssize_t got = ::pread(fd, bytes.data() + have, bytes.size() - have, static_cast<off_t>(have));
    if (got <= 0) throw std::runtime_error(std::string("cannot read ") + path);
    have += static_cast<size_t>(got);
  }
  ::close(fd);
  return bytes;
}

void deflatePieces(const std::vector<char>& book, std::vector<Piece>& pieces,
                   std::atomic<size_t>& next) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(kPackLevel);
  for (size_t i; (i = next++) < pieces.size();) {
    const char* at = book.data() + i * kChunkSize;
    size_t n = std::min<size_t>(kChunkSize, book.size() - i * kChunkSize);
    Piece& p = pieces[i];
    p.packed.resize(libdeflate_deflate_compress_bound(c, n));
    p.packed.resize(libdeflate_deflate_compress(c, at, n, p.packed.data(), p.packed.size()));
    p.crc = libdeflate_crc32(0, at, n);
    p.size = n;
  }
  libdeflate_free_compressor(c);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fobrent_limit BOOK JAR\n");
    return 2;
  }
  try {
    auto start = std::chrono::steady_clock::now();
    std::vector<char> book = readBook(argv[1]);
    std::vector<Piece> pieces(std::max<size_t>(1, (book.size() + kChunkSize - 1) / kChunkSize));
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < availableCores(); ++t)
      threads.emplace_back(deflatePieces, std::cref(book), std::ref(pieces), std::ref(next));
    deflatePieces(book, pieces, next);
    for (std::thread& t : threads) t.join();

    int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error(std::string("cannot create ") + argv[2]);
    JarWriter jar(fd, argv[2]);
    time_t now = std::time(nullptr);
    std::vector<std::string> names;
    for (size_t i = 0; i < pieces.size(); ++i) {
      names.push_back(chunkName(static_cast<int32_t>(i)));
      EntryInfo info{8, pieces[i].crc, pieces[i].size, now, 0100644u << 16, 3};
      jar.add(names.back(), info, pieces[i].packed.data(), pieces[i].packed.size());
    }
    jar.finish([&](size_t i) { return std::string_view(names[i]); });
    if (::fsync(fd) != 0 || ::close(fd) != 0) throw std::runtime_error("cannot flush the jar");
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.9f\n", took.count());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fobrent_limit: %s\n", e.what());
    return 1;
  }
}
