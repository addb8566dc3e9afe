#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_fault.h"
#include "documents/head_format.h"
#include "documents/zip_members.h"

class InFile;

// A source's format, and for a zip document its archive, left open to be read: its directory
// is parsed once, for both.
struct RecognisedFormat {
  DocumentFormat format = DocumentFormat::kPlainText;
  std::unique_ptr<ZipMembers> zip;  // for kFb2Zip, kEpub, kDocx and kOdt
};

// Returns the format of the open source by its content, whatever its name says, with a zip
// document's archive opened to be read within limits. Anything unrecognised is plain text.
// Throws RunError("FormatError") naming the format when the file is a known kind that holds
// no book text (PDF, DOC, RTF, MOBI, DjVu, an image, another archive),
// RunError("DocumentError") for a zip archive that cannot be read, and the RunError of InFile
// when the file cannot be read.
RecognisedFormat recogniseFormat(const InFile& source, const DocumentLimits& limits = {});

// Returns the format of a zip archive holding members names, whose member "mimetype" says
// mimetype (empty when there is none); sets refused to the archive's kind when it holds no
// book.
DocumentFormat zipFormat(const std::vector<std::string>& names, std::string_view mimetype,
                         std::string& refused);

// Returns a short name of format for messages: "FB2", "EPUB"…
std::string formatName(DocumentFormat format);
