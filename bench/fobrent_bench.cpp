// Times whole conversions (runConversion, from the dialog to the final message, without a
// screen) on generated books, and with --compare, side by side in the same run, the limit
// (fobrent_limit, the same jar made with nothing but the work it needs) and `split -b 15360` +
// `zip -9 -j` on the same book, interleaved.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "base/cores.h"
#include "book_text.h"
#include "child_process.h"
#include "fs/run_error.h"
#include "package/deflate_pool.h"
#include "whole_run.h"

namespace fs = std::filesystem;

namespace {

// 64-bit, so that sizeMb * kMb cannot overflow an int: 2048 MB is already 2^31 bytes.
constexpr int64_t kMb = 1 << 20;
// One seed for the benchmark and for --write-book, so both ask writeBook for the same text at a
// given size and encoding.
constexpr uint32_t kSeed = 20240607;

// The label is what --books is matched against, the name column of a row and the stem of the
// book's file name.
struct Book {
  const char* label;
  BookEncoding encoding;
};
const Book kBooks[] = {{"generated", BookEncoding::kUtf8}, {"cp1251", BookEncoding::kWindows1251}};

struct Options {
  fs::path templateJar;
  fs::path limit;  // fobrent_limit beside this program
  fs::path old;    // an older fobrent_bench, to run its --convert-one beside ours
  std::vector<int> sizesMb{1, 10, 100};
  std::vector<std::string> books{"generated", "cp1251"};
  int reps = 0;  // 0: more for small books, where one run says less
  bool compare = false;
};

// Results of one contender on one book, gathered over its turns: one time per run, the highest
// peak of them all, and the length of the jar made last.
struct Sample {
  std::vector<double> seconds;
  long peakKb = 0;
  uintmax_t jarBytes = 0;
};

// Takes a copy, so sorting leaves the caller's samples in run order. An even count averages the
// middle two: {9, 1, 4, 2} sorts to 1, 2, 4, 9 and gives 3. No samples give 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A positive --reps wins for every size. Otherwise 1 MB gets 15 runs, 2 to 10 MB get 7, and
// anything larger gets 3.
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

// Runs a child that prints the seconds its own work took, so process start and library
// loading are left out; fills sample from it and the jar it left.
void runTimedChild(const std::vector<std::string>& argv, const fs::path& jar, Sample& sample) {
  ChildRun run = runChild(argv);
  check(run.succeeded, argv[0] + " " + argv[1] + " failed on " + argv.back());
  // strtod returns 0 when the output doesn't start with a number, so the check below also catches
  // a child that printed nothing.
  double seconds = std::strtod(run.output.c_str(), nullptr);
  check(seconds > 0, argv[0] + " reported no time");
  // Only the first jar of a sample is tested, and outside the timed work; with 15 runs, the other
  // 14 are taken on the strength of that one.
  if (sample.seconds.empty()) testArchive(jar);
  sample.seconds.push_back(seconds);
  sample.peakKb = std::max(sample.peakKb, run.peakKb);
  sample.jarBytes = fs::file_size(jar);
}

void runWhole(const fs::path& work, const fs::path& book, const Options& options, Sample& sample) {
  fs::path folder = work / "program";
  freshFolder(folder);
  fs::copy_file(options.templateJar, folder / "Fobrent.jar");
  std::string name = book.filename().string();
  runTimedChild({fs::read_symlink("/proc/self/exe").string(), "--run-one", folder, book},
                folder / "out" / name / (name + ".jar"), sample);
  fs::remove_all(folder);
}

// Like runWhole, but for the executable given with --old, whose jar is expected directly in the
// folder, not below out.
void runOld(const fs::path& work, const fs::path& book, const Options& options, Sample& sample) {
  fs::path folder = work / "old";
  freshFolder(folder);
  fs::copy_file(options.templateJar, folder / "Fobrent.jar");
  runTimedChild({options.old.string(), "--convert-one", folder, book},
                folder / (book.filename().string() + ".jar"), sample);
  fs::remove_all(folder);
}

void runLimit(const fs::path& work, const fs::path& book, const Options& options, Sample& sample) {
  fs::path jar = work / (book.filename().string() + ".jar");
  runTimedChild({options.limit.string(), "--template", options.templateJar.string(), book.string(),
                 jar.string()},
                jar, sample);
  // fobrent_limit creates its jar with O_EXCL, so a jar left here would make the next turn fail.
  fs::remove(jar);
}

// The script prints no time of its own, so the time is the one runChild reports for the whole
// shell command, the copy of the template included.
void runPipeline(const fs::path& work, const fs::path& book, const Options& options,
                 Sample& sample) {
  fs::path folder = work / "pipeline";
  freshFolder(folder);
  // split names its pieces xaa, xab and so on, so x* picks up every piece but not book.jar. A 1 MB
  // book gives 69 pieces: 68 full ones and a rest.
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

void benchBook(const Book& kind, int sizeMb, const Options& options) {
  std::string pattern = (fs::temp_directory_path() / "fobrent-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this call.
  check(mkdtemp(pattern.data()) != nullptr, "mkdtemp failed");
  fs::path work = pattern;
  fs::path book = work / (std::string(kind.label) + ".txt");
  try {
    // The book is written once and shared by all contenders and turns. It is inside the try so
    // that a failed write removes the work folder too.
    writeBook(book, sizeMb * kMb, kSeed, kind.encoding);
    Sample whole, limit, pipeline, old;
    int reps = repsFor(sizeMb, options);
    for (int r = 0; r < reps; ++r) {
      // Turns change who goes first, to spread any drift of the machine over all.
      std::vector<void (*)(const fs::path&, const fs::path&, const Options&, Sample&)> order;
      // Runs parallel to order: into[k] receives the results of order[k], so the two must be
      // filled in pairs.
      std::vector<Sample*> into;
      order.push_back(runWhole), into.push_back(&whole);
      if (options.compare) {
        order.push_back(runLimit), into.push_back(&limit);
        order.push_back(runPipeline), into.push_back(&pipeline);
      }
      if (!options.old.empty()) order.push_back(runOld), into.push_back(&old);
      for (size_t k = 0; k < order.size(); ++k) {
        // Rotates the start by one each round. With three contenders, round 0 runs 0, 1, 2, round
        // 1 runs 1, 2, 0 and round 2 runs 2, 0, 1.
        size_t at = (k + static_cast<size_t>(r)) % order.size();
        order[at](work, book, options, *into[at]);
      }
    }
    double t = median(whole.seconds);
    std::printf("%5d MB %-9s %7.3f s %6.1f MB/s %6.1f MB %10ju B", sizeMb, kind.label, t,
                static_cast<double>(sizeMb) / t, whole.peakKb / 1024.0, whole.jarBytes);
    if (options.compare) {
      // Both ratios are the program's time over the other's, so above 1 means the program was
      // slower. With t = 0.3, a limit of 0.2 prints x 1.50 and a pipeline of 6 prints x0.050.
      double l = median(limit.seconds), p = median(pipeline.seconds);
      std::printf(" | %7.3f s x%5.2f | %7.3f s x%5.3f %10ju B", l, t / l, p, t / p,
                  pipeline.jarBytes);
    }
    if (!options.old.empty())
      std::printf(" | %7.3f s %6.1f MB %10ju B", median(old.seconds), old.peakKb / 1024.0,
                  old.jarBytes);
    std::printf("  (%d runs)", reps);
    // The limit makes the program's jar; a different length means it does other work.
    if (options.compare && limit.jarBytes != whole.jarBytes)
      std::printf("  limit jar: %ju B", limit.jarBytes);
    std::printf("\n");
    // Shows each finished row at once even when the output goes to a pipe or file, since large
    // books can take long.
    std::fflush(stdout);
  } catch (...) {
    fs::remove_all(work);
    throw;
  }
  fs::remove_all(work);
}

// Keeps empty items: "1,,10" gives "1", "", "10", and an empty list gives one empty item. The <=
// lets a trailing comma yield its empty last item; after the last item, at is size + 1 and the
// loop ends.
std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> items;
  size_t at = 0;
  while (at <= list.size()) {
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    items.push_back(list.substr(at, comma - at));
    at = comma + 1;
  }
  return items;
}

std::vector<int> parseSizes(const std::string& list) {
  std::vector<int> sizes;
  for (const std::string& item : splitList(list)) {
    int n = std::atoi(item.c_str());
    // atoi gives 0 for an empty or non-numeric item, so "1,,10" is refused here.
    check(n > 0, "bad size list: " + list);
    sizes.push_back(n);
  }
  return sizes;
}

int usage() {
  std::fprintf(stderr,
               "usage: fobrent_bench [--template Fobrent.jar] [--sizes 1,10,100] "
               "[--books generated,cp1251] [--reps N] [--compare] [--old OLD_FOBRENT_BENCH]\n"
               "       fobrent_bench --write-book PATH MB [cp1251]\n");
  return 2;
}

// The column titles are spaced by hand to fit the row formats in benchBook and appear under the
// same two conditions, so change both together.
void printHeader(const Options& options) {
  std::printf("cores: %u, template %s (%ju B)\n", availableCores(), options.templateJar.c_str(),
              fs::file_size(options.templateJar));
  std::printf("   book             whole run   speed      peak          jar");
  if (options.compare) std::printf(" |   limit   run/limit | split+zip -9 run/zip    zip jar");
  if (!options.old.empty()) std::printf(" | old core    peak      old jar");
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    // The child that runs one conversion, so each has a peak memory of its own.
    if (args.size() == 3 && args[0] == "--run-one") {
      // runTimedChild in the parent parses this number from the start of the output, so nothing
      // may be printed before it.
      std::printf("%.9f\n", timeWholeRun(args[1], args[2]));
      return 0;
    }
    if ((args.size() == 3 || args.size() == 4) && args[0] == "--write-book") {
      bool cp1251 = args.size() == 4 && args[3] == "cp1251";
      writeBook(args[1], std::atoll(args[2].c_str()) * kMb, kSeed,
                cp1251 ? BookEncoding::kWindows1251 : BookEncoding::kUtf8);
      return 0;
    }
    // Defaults follow the executable, not the current folder: from build/bench, the template is
    // build/Fobrent.jar and the limit is build/bench/fobrent_limit.
    fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    Options options;
    options.templateJar = here.parent_path() / "Fobrent.jar";
    options.limit = here / "fobrent_limit";
    for (size_t i = 0; i < args.size(); ++i) {
      // An option that needs a value but stands last matches no branch below and ends in usage.
      bool hasValue = i + 1 < args.size();
      if (args[i] == "--compare") {
        options.compare = true;
      } else if (args[i] == "--template" && hasValue) {
        // Made absolute because runPipeline changes folder before it copies the template.
        options.templateJar = fs::absolute(args[++i]);
      } else if (args[i] == "--sizes" && hasValue) {
        options.sizesMb = parseSizes(args[++i]);
      } else if (args[i] == "--books" && hasValue) {
        options.books = splitList(args[++i]);
      } else if (args[i] == "--reps" && hasValue) {
        options.reps = std::atoi(args[++i].c_str());
      } else if (args[i] == "--old" && hasValue) {
        options.old = fs::absolute(args[++i]);
      } else {
        return usage();
      }
    }
    // Checked before printHeader, which asks for the template's size and would throw a less
    // helpful error.
    check(fs::is_regular_file(options.templateJar), "no template " + options.templateJar.string() +
                                                        " (build Fobrent.jar or pass --template)");
    printHeader(options);
    // Rows come size by size, and within a size in the order of kBooks, whatever order --books was
    // given in.
    for (int size : options.sizesMb)
      for (const Book& kind : kBooks)
        if (std::find(options.books.begin(), options.books.end(), kind.label) !=
            options.books.end())
          benchBook(kind, size, options);
    return 0;
  } catch (const RunError& e) {
    std::fprintf(stderr, "%s: %s\n", e.kind().c_str(), e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fobrent_bench: %s\n", e.what());
  }
  return 1;
}
