// Times the conversion of a 10 MB FB2 and a 10 MB EPUB into book text, next to the cut of the
// same text as a plain file, and the cut of the converted text: the document's extra cost is
// the conversion. Run by hand: fobrent_document_bench [MB] [REPS]. With --write DIR [MB] it only
// writes the books (plain.txt, book.fb2, book.epub, and converted.txt, the text both become)
// into DIR, for bench/document_run.sh to time whole runs of the program on.
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "book_text.h"
#include "documents/document_text.h"
#include "fs/safe_file.h"
#include "package/splitter.h"

namespace fs = std::filesystem;

namespace {

// Shared by both modes, so the same size in MB gives the same plain.txt in each.
constexpr uint32_t kSeed = 20240607;
// An FB2 section holds this many paragraphs. An EPUB file holds ten times as many, with a heading
// before each 60.
constexpr size_t kParagraphsPerChapter = 60;

// Ignores the progress calls, so the timed cut includes no screen work.
class NoProgress : public SplitProgress {
 public:
  void showSplitStage() override {}
  void setPosition(int) override {}
};

// Binary mode keeps each CR LF as it is, which paragraphs() relies on. A file that cannot be
// opened reads as empty.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Empty lines are dropped, and so is whatever follows the last CR LF: "a\r\n\r\nb\r\nc" gives a
// and b. A paragraph that writeBook cut short, perhaps inside a letter, therefore never gets into
// the XML.
std::vector<std::string> paragraphs(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    if (end > start) lines.push_back(text.substr(start, end - start));
  return lines;
}

// Covers what element text needs. Quotes stay as they are, so the result must not be put into an
// attribute.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

std::string fb2Of(const std::vector<std::string>& lines) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook xmlns="
      "\"http://www.gribuser.ru/xml/fictionbook/2.0\"><body>\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i % kParagraphsPerChapter == 0) {
      if (i > 0) xml += "</section>\n";
      xml += "<section><title><p>Глава " + std::to_string(i / kParagraphsPerChapter + 1) +
             "</p></title>\n";
    }
    xml += "<p>" + escaped(lines[i]) + "</p>\n";
  }
  return xml + "</section></body></FictionBook>\n";
}

void writeEpubOf(const fs::path& path, const std::vector<std::string>& lines) {
  std::vector<std::string> chapters;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i % (kParagraphsPerChapter * 10) == 0)
      chapters.push_back(
          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www."
          "w3.org/1999/xhtml\"><head><title>x</title></head><body>\n");
    if (i % kParagraphsPerChapter == 0)
      chapters.back() += "<h2>Глава " + std::to_string(i / kParagraphsPerChapter + 1) + "</h2>\n";
    chapters.back() += "<p>" + escaped(lines[i]) + "</p>\n";
  }
  std::string manifest, spine;
  for (size_t i = 0; i < chapters.size(); ++i) {
    chapters[i] += "</body></html>\n";
    // The id ties three places together: the manifest item, its href and the spine reference. The
    // entry names built below must match the href, which is relative to the folder of content.opf.
    const std::string id = "c" + std::to_string(i);
    manifest += "<item id=\"" + id + "\" href=\"" + id +
                ".xhtml\" media-type=\"application/"
                "xhtml+xml\"/>";
    spine += "<itemref idref=\"" + id + "\"/>";
  }
  // The EPUB container format wants mimetype as the first entry, so the order of this list
  // matters.
  std::vector<std::pair<std::string, std::string>> entries = {
      {"mimetype", "application/epub+zip"},
      {"META-INF/container.xml",
       "<container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
       "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
       "</rootfiles></container>"},
      {"OEBPS/content.opf", "<package xmlns=\"http://www.idpf.org/2007/opf\"><manifest>" +
                                manifest + "</manifest><spine>" + spine + "</spine></package>"}};
  for (size_t i = 0; i < chapters.size(); ++i)
    entries.emplace_back("OEBPS/c" + std::to_string(i) + ".xhtml", chapters[i]);
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (za == nullptr) throw std::runtime_error("cannot create " + path.string());
  for (const auto& [name, bytes] : entries) {
    // The final 0 leaves the bytes in our ownership, and libzip reads them only in zip_close. So
    // entries must outlive that call, and the loop must bind by reference: a copy would be gone by
    // then.
    zip_source_t* source = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  }
  // The archive is written here, so a full disk, for example, shows up only now.
  if (zip_close(za) != 0) throw std::runtime_error("cannot write " + path.string());
}

// Returns the median time of work over reps runs; prepare runs before each, untimed.
template <class Work, class Prepare>
double medianSeconds(int reps, Work work, Prepare prepare) {
  std::vector<double> seconds;
  for (int i = 0; i < reps; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    work();
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  // With an even count this is the upper of the two middle values: the third fastest of 4 runs. It
  // needs reps of at least 1.
  return seconds[seconds.size() / 2];
}

// Takes the chunks and lets them go: the cut alone, as the run reads a plain book.
class DroppedChunks : public ChunkSink {
 public:
  void takeChunk(int32_t, const char*, size_t) override {}
};

double cutSeconds(const fs::path& text, int reps) {
  NoProgress progress;
  DroppedChunks dropped;
  return medianSeconds(
      reps,
      [&] {
        InFile in(text);
        splitSource(in, progress, dropped);
      },
      [] {});
}

}  // namespace

// Writes the books of mb MB into folder.
int writeBooks(const fs::path& folder, int64_t mb) {
  fs::create_directories(folder);
  // The file names from here on are relative to folder; a relative path given by the caller would
  // no longer resolve as before.
  fs::current_path(folder);
  // The shift turns MB into bytes: 10 becomes 10485760.
  writeBook("plain.txt", mb << 20, kSeed);
  const std::vector<std::string> lines = paragraphs(readAll("plain.txt"));
  writeAll("book.fb2", fb2Of(lines));
  writeEpubOf("book.epub", lines);
  // Only the FB2 is converted; the EPUB was built from the same lines with the same headings.
  const InFile fb2("book.fb2");
  RecognisedFormat asFb2{DocumentFormat::kFb2, nullptr};
  writeAll("converted.txt", documentText(fb2, asFb2).text);
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--write")
    return writeBooks(argv[2], argc > 3 ? std::atoll(argv[3]) : 10);
  const int64_t mb = argc > 1 ? std::atoll(argv[1]) : 10;
  const int reps = argc > 2 ? std::atoi(argv[2]) : 5;
  // A folder of its own: nothing of anyone else's is ever removed with it.
  std::string made = (fs::temp_directory_path() / "fobrent-document-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so made holds the real folder name afterwards.
  if (::mkdtemp(made.data()) == nullptr) {
    std::perror(made.c_str());
    return 1;
  }
  const fs::path folder = made;
  fs::current_path(folder);
  try {
    writeBook("plain.txt", mb << 20, kSeed);
    const std::vector<std::string> lines = paragraphs(readAll("plain.txt"));
    writeAll("book.fb2", fb2Of(lines));
    writeEpubOf("book.epub", lines);
    // Measured once and used as the divisor in both rows of the table.
    const double plain = cutSeconds("plain.txt", reps);
    std::printf("%-6s %10s %12s %10s %10s %8s\n", "book", "size MB", "convert s", "cut s",
                "plain s", "ratio");
    for (const auto& [name, format] :
         {std::pair{"FB2", DocumentFormat::kFb2}, std::pair{"EPUB", DocumentFormat::kEpub}}) {
      const fs::path source =
          std::string("book.") + (format == DocumentFormat::kFb2 ? "fb2" : "epub");
      // Lives outside the timed lambda so that the last repetition's text can be written and cut
      // below.
      BookText book;
      const double convert = medianSeconds(
          reps,
          [&] {
            const InFile in(source);
            RecognisedFormat recognised{format, nullptr};
            book = documentText(in, recognised);
          },
          [] {});
      // Written between the two measurements, so this costs neither of them time.
      writeAll("converted.txt", book.text);
      const double cut = cutSeconds("converted.txt", reps);
      // The ratio sets conversion plus cut against the plain cut: 0.2 s and 0.1 s against 0.1 s
      // print as 3.00x. The size is that of the document file, which for the EPUB is a compressed
      // one.
      std::printf("%-6s %10.1f %12.3f %10.3f %10.3f %7.2fx\n", name,
                  fs::file_size(source) / 1048576.0, convert, cut, plain, (convert + cut) / plain);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  // Leaves the folder before deleting it, so the process does not end up in a working folder that
  // is gone.
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(folder);
  return 0;
}
