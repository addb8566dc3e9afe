#include "document_text.h"

#include <string>

#include "book_text_builder.h"
#include "docx_reader.h"
#include "epub_reader.h"
#include "fb2_reader.h"
#include "markup_reader.h"
#include "odt_reader.h"
#include "run_error.h"
#include "safe_file.h"
#include "xml_document.h"
#include "zip_members.h"

namespace {

// Reads a document file whole, as the parsers take it.
std::string readDocument(const std::filesystem::path& path, const DocumentLimits& limits) {
  InFile in(path);
  if (static_cast<uint64_t>(in.size()) > limits.memberBytes)
    throw DocumentFault("документ больше " + limitText(limits.memberBytes) + ": такой не читается");
  return readUpTo(in, static_cast<size_t>(in.size()));
}

void readFb2Zip(ZipMembers& zip, const ParseOptions& options, BookTextBuilder& out) {
  for (const std::string& name : zip.names()) {
    if (name.empty() || name.back() == '/') continue;
    readFb2(zip.read(name), name, out, options);
    return;
  }
  throw DocumentFault("в архиве нет книги FB2");
}

void read(const std::filesystem::path& path, DocumentFormat format, const DocumentLimits& limits,
          const ParseOptions& options, BookTextBuilder& out) {
  switch (format) {
    case DocumentFormat::kFb2:
      readFb2(readDocument(path, limits), {}, out, options);
      return;
    case DocumentFormat::kHtml: {
      const XmlDocument doc = parseHtml(readDocument(path, limits));
      readMarkup(doc.get(), out);
      return;
    }
    case DocumentFormat::kPlainText:
      throw DocumentFault("это не документ, а текст");
    default:
      break;
  }
  ZipMembers zip(path, limits);
  if (format == DocumentFormat::kFb2Zip) readFb2Zip(zip, options, out);
  if (format == DocumentFormat::kEpub) readEpub(zip, out, options);
  if (format == DocumentFormat::kDocx) readDocx(zip, out);
  if (format == DocumentFormat::kOdt) readOdt(zip, out);
}

}  // namespace

BookText documentText(const std::filesystem::path& path, DocumentFormat format,
                      const DocumentLimits& limits, const ParseOptions& options) {
  try {
    BookTextBuilder out;
    read(path, format, limits, options, out);
    if (!out.hasText()) throw DocumentFault("в документе нет текста");
    return out.finish();
  } catch (const DocumentFault& fault) {
    throw RunError("DocumentError", "Не удалось прочитать документ " + quotedPath(path) + " (" +
                                        formatName(format) + "): " + fault.what());
  }
}
