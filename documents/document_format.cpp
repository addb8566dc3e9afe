#include "documents/document_format.h"

#include <algorithm>
#include <cctype>

#include "documents/document_fault.h"
#include "documents/zip_members.h"
#include "fs/run_error.h"
#include "fs/safe_file.h"

namespace {

bool endsWithNoCase(const std::string& text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
        suffix[i])
      return false;
  return true;
}

}  // namespace

DocumentFormat zipFormat(const std::vector<std::string>& names, std::string_view mimetype,
                         std::string& refused) {
  while (!mimetype.empty() && std::isspace(static_cast<unsigned char>(mimetype.back())))
    mimetype.remove_suffix(1);
  if (mimetype == "application/epub+zip") return DocumentFormat::kEpub;
  if (mimetype == "application/vnd.oasis.opendocument.text") return DocumentFormat::kOdt;
  const auto has = [&](const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (has("word/document.xml")) return DocumentFormat::kDocx;
  std::vector<std::string> files;
  for (const std::string& name : names)
    if (!name.empty() && name.back() != '/') files.push_back(name);
  if (files.size() == 1 && endsWithNoCase(files[0], ".fb2")) return DocumentFormat::kFb2Zip;
  if (mimetype.starts_with("application/vnd.oasis.opendocument."))
    refused = "документ OpenDocument, но не текст";
  else if (has("xl/workbook.xml"))
    refused = "таблица Excel (XLSX)";
  else if (has("ppt/presentation.xml"))
    refused = "презентация PowerPoint (PPTX)";
  else
    refused = "архив ZIP";
  return DocumentFormat::kPlainText;
}

std::string formatName(DocumentFormat format) {
  switch (format) {
    case DocumentFormat::kPlainText:
      return "текст";
    case DocumentFormat::kUtf16Text:
      return "текст UTF-16";
    case DocumentFormat::kFb2:
      return "FB2";
    case DocumentFormat::kFb2Zip:
      return "FB2 в zip";
    case DocumentFormat::kEpub:
      return "EPUB";
    case DocumentFormat::kHtml:
      return "HTML";
    case DocumentFormat::kDocx:
      return "DOCX";
    case DocumentFormat::kOdt:
      return "ODT";
  }
  return {};
}

RecognisedFormat recogniseFormat(const InFile& source, const DocumentLimits& limits) {
  const std::string head = headOf(source);
  std::string refused = nonTextFormat(head, source.size());
  if (refused.empty() && looksLikeZip(head)) {
    try {
      auto zip = std::make_unique<ZipMembers>(source, limits);
      // The mimetype member is a few bytes; a larger one says nothing.
      const DocumentFormat format = zipFormat(zip->names(), zip->peek("mimetype", 100), refused);
      if (refused.empty()) return {format, std::move(zip)};
    } catch (const DocumentFault& fault) {
      throw RunError("DocumentError", "Не удалось прочитать документ " + quotedPath(source.path()) +
                                          ": " + fault.what());
    }
  }
  if (!refused.empty()) throw notABook(source, refused);
  return {markupFormat(head), nullptr};
}
