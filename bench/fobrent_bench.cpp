// Times the conversion core on generated books of 1, 10 and 100 MB and reports MB/s and peak
// memory; with --compare, also `split -b 15360` + `zip -9 -j` on the same book, interleaved.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "book_text.h"
#include "child_process.h"
#include "core_conversion.h"
#include "deflate_pool.h"
#include "run_error.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kMb = 1 << 20;
constexpr uint32_t kSeed = 20240607;

struct Options {
  fs::path templateJar;
  std::vector<int> sizesMb{1, 10, 100};
  int reps = 0;  // 0: more for small books, where one run says less
  bool compare = false;
};

struct Sample {
  std::vector<double> seconds;
  long peakKb = 0;
  uintmax_t jarBytes = 0;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int repsFor(int sizeMb, const Options& options) {
  if (options.reps > 0) return options.reps;
  return sizeMb <= 1 ? 15 : sizeMb <= 10 ? 7 : 3;
}

std::string quoted(const fs::path& p) { return std::string("'").append(p.string()).append("'"); }

void freshFolder(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// Checks the archive with unzip -t, when unzip is there.
void testArchive(const fs::path& jar) {
  if (std::system("command -v unzip >/dev/null 2>&1") != 0) return;
  ChildRun run = runChild({"unzip", "-tqq", jar.string()});
  check(run.succeeded, "unzip -t finds " + jar.string() + " damaged");
}

void runCore(const fs::path& work, const fs::path& book, const Options& options, Sample& sample) {
  fs::path folder = work / "core";
  freshFolder(folder);
  fs::copy_file(options.templateJar, folder / "Fobrent.jar");
  ChildRun run =
      runChild({fs::read_symlink("/proc/self/exe").string(), "--convert-one", folder, book});
  check(run.succeeded, "the conversion core failed on " + book.string());
  // The child's own clock: the core, without starting a process and loading its libraries.
  double seconds = std::strtod(run.output.c_str(), nullptr);
  check(seconds > 0, "the conversion child reported no time");
  fs::path jar = folder / (book.filename().string() + ".jar");
  if (sample.seconds.empty()) testArchive(jar);
  sample.seconds.push_back(seconds);
  sample.peakKb = std::max(sample.peakKb, run.peakKb);
  sample.jarBytes = fs::file_size(jar);
  fs::remove_all(folder);
}

void runPipeline(const fs::path& work, const fs::path& book, const Options& options,
                 Sample& sample) {
  fs::path folder = work / "pipeline";
  freshFolder(folder);
  std::string script = "cd " + quoted(folder) + " && cp " + quoted(options.templateJar) +
                       " book.jar && split -b 15360 " + quoted(book) +
                       " && zip -9 -j -q book.jar x*";
  ChildRun run = runChild({"sh", "-c", script});
  check(run.succeeded, "the split + zip pipeline failed on " + book.string());
  sample.seconds.push_back(run.seconds);
  sample.peakKb = std::max(sample.peakKb, run.peakKb);
  sample.jarBytes = fs::file_size(folder / "book.jar");
  fs::remove_all(folder);
}

void benchSize(int sizeMb, const Options& options) {
  std::string pattern = (fs::temp_directory_path() / "fobrent-bench-XXXXXX").string();
  check(mkdtemp(pattern.data()) != nullptr, "mkdtemp failed");
  fs::path work = pattern;
  fs::path book = work / "book.txt";
  double mb = static_cast<double>(sizeMb);
  try {
    writeBook(book, sizeMb * kMb, kSeed);
    Sample core, pipeline;
    int reps = repsFor(sizeMb, options);
    for (int r = 0; r < reps; ++r) {
      // Alternating who goes first spreads any drift of the machine over both.
      if (options.compare && r % 2 == 1) runPipeline(work, book, options, pipeline);
      runCore(work, book, options, core);
      if (options.compare && r % 2 == 0) runPipeline(work, book, options, pipeline);
    }
    double t = median(core.seconds);
    double peakMb = core.peakKb / 1024.0;
    std::printf("%5d MB %8.3f s %7.1f MB/s %7.1f MB %11ju B", sizeMb, t, mb / t, peakMb,
                core.jarBytes);
    if (options.compare) {
      double p = median(pipeline.seconds);
      double timeRatio = t / p;
      double sizeRatio =
          static_cast<double>(core.jarBytes) / static_cast<double>(pipeline.jarBytes);
      bool met = timeRatio <= 0.5 && sizeRatio <= 1.0 && peakMb < 100;
      std::printf(" | %8.3f s %11ju B | x%.3f  x%.4f  %s", p, pipeline.jarBytes, timeRatio,
                  sizeRatio, met ? "met" : "MISSED");
    }
    std::printf("  (%d runs)\n", reps);
    std::fflush(stdout);
  } catch (...) {
    fs::remove_all(work);
    throw;
  }
  fs::remove_all(work);
}

std::vector<int> parseSizes(const std::string& list) {
  std::vector<int> sizes;
  size_t at = 0;
  while (at <= list.size()) {
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    int n = std::atoi(list.substr(at, comma - at).c_str());
    check(n > 0, "bad size list: " + list);
    sizes.push_back(n);
    at = comma + 1;
  }
  return sizes;
}

int usage() {
  std::fprintf(stderr,
               "usage: fobrent_bench [--template Fobrent.jar] [--sizes 1,10,100] [--reps N] "
               "[--compare]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    // The child that runs one conversion, so each has a peak memory of its own.
    if (args.size() == 3 && args[0] == "--convert-one") {
      fs::current_path(args[1]);
      auto start = std::chrono::steady_clock::now();
      convertBook(args[2]);
      std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      std::printf("%.9f\n", took.count());
      return 0;
    }
    Options options;
    options.templateJar =
        fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "Fobrent.jar";
    for (size_t i = 0; i < args.size(); ++i) {
      bool hasValue = i + 1 < args.size();
      if (args[i] == "--compare") {
        options.compare = true;
      } else if (args[i] == "--template" && hasValue) {
        options.templateJar = fs::absolute(args[++i]);
      } else if (args[i] == "--sizes" && hasValue) {
        options.sizesMb = parseSizes(args[++i]);
      } else if (args[i] == "--reps" && hasValue) {
        options.reps = std::atoi(args[++i].c_str());
      } else {
        return usage();
      }
    }
    check(fs::is_regular_file(options.templateJar), "no template " + options.templateJar.string() +
                                                        " (build Fobrent.jar or pass --template)");
    std::printf("cores: %u, template %s (%ju B)\n", availableCores(), options.templateJar.c_str(),
                fs::file_size(options.templateJar));
    std::printf("   book      core (median)    speed     peak          jar");
    if (options.compare)
      std::printf(" | split+zip (median)   zip -9 jar | time    size     target");
    std::printf("\n");
    for (int size : options.sizesMb) benchSize(size, options);
    return 0;
  } catch (const RunError& e) {
    std::fprintf(stderr, "%s: %s\n", e.kind().c_str(), e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fobrent_bench: %s\n", e.what());
  }
  return 1;
}
