#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class InFile;
class RunError;

// What a source is, as its content shows: a document to convert, or a plain text book. A text
// in UTF-16, which no phone reads, is converted too.
enum class DocumentFormat { kPlainText, kUtf16Text, kFb2, kFb2Zip, kEpub, kHtml, kDocx, kOdt };

// Returns whether the open source is a document to convert, by its first bytes alone: a zip
// archive, FB2 or HTML markup, or a UTF-16 text; anything else is a plain text book, which
// needs no document reader. Throws RunError("FormatError") naming the format when the file is
// a known kind that holds no book text (PDF, DOC, RTF, MOBI, DjVu, an image, another archive),
// and the RunError of InFile when the file cannot be read.
bool isDocument(const InFile& source);

// Returns the first bytes of the open source, as many as its format is told by.
std::string headOf(const InFile& source);

// Returns the refusal of the source as a kind of file, named by format, that holds no book.
RunError notABook(const InFile& source, const std::string& format);

// Returns the name of the non-text format head (the file's first bytes) starts as, of a file
// of size bytes in all; empty when it is none of them. Zip archives are not looked at here.
std::string nonTextFormat(std::string_view head, int64_t size);

// Returns true when the file starts as a zip archive does.
bool looksLikeZip(std::string_view head);

// Returns the format of a file by its first bytes alone: FB2, HTML, plain text, or for UTF-16
// that is no markup, a UTF-16 text.
DocumentFormat markupFormat(std::string_view head);
