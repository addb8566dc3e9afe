#include "documents/document_text.h"

#include <memory>
#include <string>

#include "documents/book_text_builder.h"
#include "documents/docx_reader.h"
#include "documents/epub_reader.h"
#include "documents/fb2_reader.h"
#include "documents/html_reader.h"
#include "documents/odt_reader.h"
#include "documents/text_encoding.h"
#include "documents/utf16_text.h"
#include "documents/xml_document.h"
#include "documents/zip_members.h"
#include "fs/run_error.h"
#include "fs/safe_file.h"

namespace {

// Reads a document file whole, as the parsers take it.
std::string readDocument(const InFile& in, const DocumentLimits& limits) {
  if (static_cast<uint64_t>(in.size()) > limits.memberBytes)
    throw DocumentFault("документ больше " + limitText(limits.memberBytes) + ": такой не читается");
  return readUpTo(in, static_cast<size_t>(in.size()));
}

// Reads an FB2 document, UTF-16 through its characters. One whose UTF-8 is broken is read again
// with each bad byte replaced: looking first would cost every sound book a pass over its bytes.
void readFb2Document(std::string bytes, const std::string& where, const ParseOptions& options,
                     BookTextBuilder& out) {
  if (std::optional<std::string> utf8 = utf16MarkupAsUtf8(bytes)) bytes = std::move(*utf8);
  // One that names no encoding would parse as Windows-1251 for a single stray byte.
  if (declaredXmlEncoding(bytes).empty())
    if (std::optional<std::string> repaired = repairedXml(bytes)) bytes = std::move(*repaired);
  try {
    BookTextBuilder book;
    readFb2(bytes, where, book, options);
    out = std::move(book);
  } catch (const DocumentFault&) {
    std::optional<std::string> repaired = repairedXml(bytes);
    if (!repaired) throw;
    readFb2(*repaired, where, out, options);
  }
}

void readFb2Zip(ZipMembers& zip, const ParseOptions& options, BookTextBuilder& out) {
  for (const std::string& name : zip.names()) {
    if (name.empty() || name.back() == '/') continue;
    readFb2Document(zip.read(name), name, options, out);
    return;
  }
  throw DocumentFault("в архиве нет книги FB2");
}

void read(const InFile& source, RecognisedFormat& recognised, const DocumentLimits& limits,
          const ParseOptions& options, BookTextBuilder& out) {
  const DocumentFormat format = recognised.format;
  switch (format) {
    case DocumentFormat::kFb2:
      readFb2Document(readDocument(source, limits), {}, options, out);
      return;
    case DocumentFormat::kHtml: {
      const std::string bytes = readDocument(source, limits);
      out.reserve(bytes.size());
      MemorySource src(bytes);
      readHtml(src, {}, out);
      return;
    }
    case DocumentFormat::kPlainText:
      throw DocumentFault("это не документ, а текст");
    default:
      break;
  }
  if (!recognised.zip) recognised.zip = std::make_unique<ZipMembers>(source, limits);
  ZipMembers& zip = *recognised.zip;
  if (format == DocumentFormat::kFb2Zip) readFb2Zip(zip, options, out);
  if (format == DocumentFormat::kEpub) readEpub(zip, out, options);
  // A document's text is seldom longer than its markup.
  if (format == DocumentFormat::kDocx) {
    out.reserve(zip.size("word/document.xml"));
    readDocx(zip, out);
  }
  if (format == DocumentFormat::kOdt) {
    out.reserve(zip.size("content.xml"));
    readOdt(zip, out);
  }
}

}  // namespace

BookText documentText(const InFile& source, RecognisedFormat& recognised,
                      const DocumentLimits& limits, const ParseOptions& options) {
  try {
    // Out of memory the document is not read, and is no damaged document for it.
    try {
      if (recognised.format == DocumentFormat::kUtf16Text) return utf16Text(source);
      BookTextBuilder out;
      read(source, recognised, limits, options, out);
      if (!out.hasText()) throw DocumentFault("в документе нет текста");
      return out.finish(options.threads, options.pool);
    } catch (const std::bad_alloc&) {
      throw DocumentFault(std::string(kOutOfMemory));
    }
  } catch (const DocumentFault& fault) {
    throw RunError("DocumentError", "Не удалось прочитать документ " + quotedPath(source.path()) +
                                        " (" + formatName(recognised.format) +
                                        "): " + fault.what());
  }
}
