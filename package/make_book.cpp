#include "package/make_book.h"

#include <cerrno>
#include <cstdint>

#include "fs/run_error.h"
#include "package/archiver.h"
#include "package/manifest.h"

namespace {

// Starts the archive of input's chunks at archive, or measured only when archive is empty, with
// its temporary in work.
Archiver startArchive(const BookNames& names, const std::filesystem::path& archive,
                      const std::filesystem::path& temporary, const BookInput& input,
                      const TemplateJar& templateJar, const PackSettings& pack) {
  const int64_t size =
      input.source != nullptr ? input.source->size() : static_cast<int64_t>(input.text.size());
  return Archiver(templateJar, archive, entryNames(lastChunkFor(size), !input.contents.empty()),
                  names.suite, pack.pool, pack.level, temporary);
}

// Cuts input into archive's chunks.
SplitResult cut(const BookInput& input, SplitProgress& progress, Archiver& archive) {
  // A document's text is cut from memory, the way a source file's bytes are.
  return input.source != nullptr ? splitSource(*input.source, progress, archive)
                                 : splitText(input.text, progress, archive);
}

// Adds the size entry, then the titles when there are any, and completes the archive.
void finishArchive(Archiver& archive, const SplitResult& split, std::string_view contents) {
  const std::string size = sizeFileText(split);
  archive.takeChunk(split.lastChunk + 1, size.data(), size.size());
  if (!contents.empty()) archive.takeChunk(split.lastChunk + 2, contents.data(), contents.size());
  archive.finish();
}

// Makes work's staging folder, unless the volumes before this one made it.
void makeStaging(const WorkFolder& work) {
  // The work folder is the run's own: what stands under the name is its staging folder.
  makeFolder(work.staging());
}

}  // namespace

int32_t lastChunkFor(int64_t size) {
  return size <= 0 ? 0 : static_cast<int32_t>((size - 1) / kChunkSize);
}

std::vector<std::string> entryNames(int32_t lastChunk, bool withContents) {
  std::vector<std::string> names;
  for (int32_t j = 0; j <= lastChunk; ++j) names.push_back(chunkName(j));
  names.push_back(kSizeName);
  if (withContents) names.push_back(kContentsName);
  return names;
}

std::string descriptorText(const BookNames& names, int32_t jarSize, const SuiteIdentity& identity) {
  // The suite's own attributes as its manifest has them: a phone refuses a jad that differs.
  return "MIDlet-1: " + identity.midlet + "\nMIDlet-Jar-Size: " + std::to_string(jarSize) +
         "\nMIDlet-Jar-URL: " + jarUrl(names.jar) + "\nMIDlet-Name: " + names.suite +
         "\nMIDlet-Vendor: " + identity.vendor + "\nMIDlet-Version: " + identity.version + "\n";
}

MadeBook makeBook(const BookNames& names, const WorkFolder& work, const BookInput& input,
                  const TemplateJar& templateJar, const PackSettings& pack,
                  BookProgress& progress) {
  progress.beginStep(BookStep::kCut);
  const std::filesystem::path jar = work.staging() / names.jar;
  // Each chunk is deflated and written to the archive while the splitter goes on.
  Archiver archive =
      startArchive(names, jar, work.file(names.jar + ".part"), input, templateJar, pack);
  MadeBook made;
  made.split = cut(input, progress, archive);

  progress.beginStep(BookStep::kFolders);
  makeStaging(work);

  progress.beginStep(BookStep::kPack);
  finishArchive(archive, made.split, input.contents);

  progress.beginStep(BookStep::kDescribe);
  if (archive.size() > INT32_MAX)
    throw fileError("FileSystemError", "Архив слишком велик", jar, EFBIG);
  made.jarSize = static_cast<int32_t>(archive.size());
  // Its bytes as they always were: the text as one CR LF line, so it ends with LF CR LF.
  writeNewFile(work.staging() / names.jad,
               descriptorText(names, made.jarSize, templateJar.identity) + "\r\n");
  return made;
}

int64_t jarSizeOf(const BookNames& names, const BookInput& input, const TemplateJar& templateJar,
                  const PackSettings& pack) {
  class Unseen : public SplitProgress {
    void showSplitStage() override {}
    void setPosition(int) override {}
  } unseen;
  Archiver archive = startArchive(names, {}, {}, input, templateJar, pack);
  finishArchive(archive, cut(input, unseen, archive), input.contents);
  return static_cast<int64_t>(archive.size());
}
