#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fs/safe_file.h"
#include "package/deflate_pool.h"
#include "package/jar_writer.h"
#include "package/splitter.h"
#include "package/template_jar.h"

// Builds an archive while its files are still being made: the template's entries first, then
// the listed files at the top level, in list order, each deflated on the run's pool as soon
// as its bytes are handed over and written right behind the one before. The archive is made
// as ARCHIVE.part beside it, in the run's own folder, and appears only when finish() has
// written it whole.
class Archiver : public ChunkSink {
 public:
  // Starts the archive from the checked template's entries, its manifest naming the suite
  // suiteName, to take the files names (a listed name that is also a template entry replaces
  // it), deflated at level on pool, which must outlive the archiver. It is written as
  // temporary, by default ARCHIVE.part beside it, which must be free. Throws nothing: what goes
  // wrong here finish() throws.
  Archiver(const TemplateJar& templateJar, const std::filesystem::path& archive,
           std::vector<std::string> names, const std::string& suiteName, ThreadPool& pool,
           int level = kPackLevel, std::filesystem::path temporary = {});
  // Drops an unfinished archive: its temporary is removed and the archive left as it was.
  ~Archiver() override;
  Archiver(const Archiver&) = delete;
  Archiver& operator=(const Archiver&) = delete;

  // Takes the bytes of listed file index, which must be the next one not yet handed over. What
  // goes wrong finish() throws.
  void takeChunk(int32_t index, const char* bytes, size_t n) override;
  // Writes the rest of the archive once every listed file has been handed over, and renames it
  // into place. Throws RunError("ArchiveError"), naming the file and the reason.
  void finish();
  // Returns the archive's length once finished.
  uint64_t size() const;

 private:
  void start(const TemplateJar& templateJar, const std::string& suiteName, ThreadPool& pool,
             int level);
  void createTemporary();
  void copyTemplate(const TemplateJar& templateJar, const std::string& suiteName);
  void write(const DeflatedPiece& piece);
  std::string_view listedName(size_t i) const;
  std::string_view entryName(size_t entry) const;
  bool isListed(const std::string& entry) const;
  [[noreturn]] void fail(std::exception_ptr error) const;

  std::filesystem::path archive_;
  // The listed names end to end, each found by where it ends: a few bytes a name rather than a
  // string each, as a book of 2 GB lists 140 000 of them.
  std::string nameBytes_;
  std::vector<uint32_t> nameEnds_;
  std::vector<std::string> templateNames_;  // the template's entries, in the order written
  std::filesystem::path temporary_;
  std::unique_ptr<OutFile> out_;  // the temporary, open while it is written
  mode_t fileMode_ = 0;           // what a new file in the folder gets, as each entry records
  size_t handed_ = 0;             // listed files handed over so far
  std::exception_ptr failure_;
  std::unique_ptr<JarWriter> writer_;
  std::unique_ptr<DeflatePool> pool_;  // after writer_: its threads write through it
  bool finished_ = false;
};
