#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "documents/document_text.h"

// A zip member for a fixture: its name and bytes; stored members are not deflated, encrypted
// ones are locked with a password (AES-256).
struct ZipEntry {
  std::string name;
  std::string bytes;
  bool stored = false;
  bool encrypted = false;
};

// Writes a zip archive of entries, in order, at path; fails the test when it cannot.
void writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

// Changes the unpacked size the zip at path declares for its first member, in its local
// header and the central directory both, to size: a forged archive.
void forgeFirstSize(const std::filesystem::path& path, uint32_t size);

// Returns utf8 in Windows-1251, converted by the system's iconv.
std::string inWindows1251(const std::string& utf8);

// The same small book in each format: two chapters, a footnote, a poem and an image.
std::string fb2Book(const std::string& encoding);
std::vector<ZipEntry> epubBook(int version);
// Returns body as an EPUB's XHTML document, the epub namespace declared.
std::string xhtml(const std::string& body);
// The EPUB 3 book with its first chapter encrypted, as META-INF/encryption.xml declares.
std::vector<ZipEntry> encryptedEpubBook();
std::string htmlBook();
std::vector<ZipEntry> docxBook();
std::vector<ZipEntry> odtBook();
// A Word document whose body holds body, with footnotes and endnotes parts holding the notes
// given (none when empty); the prefixes w, wp, a, v and o are declared.
std::vector<ZipEntry> docxWith(const std::string& body, const std::string& footnotes = {},
                               const std::string& endnotes = {});
// An OpenDocument text whose office:text holds text; the prefixes office, text, table and draw
// are declared.
std::vector<ZipEntry> odtWith(const std::string& text);

// Returns the book text of the document at path, read as format from the one open file.
BookText documentAt(const std::filesystem::path& path, DocumentFormat format,
                    const DocumentLimits& limits = {}, const ParseOptions& options = {});
// Returns the book text of a zip document of entries, written to a file in the working folder.
std::string zipDocumentText(const std::vector<ZipEntry>& entries, DocumentFormat format);
// Returns the format the content of the file at path shows.
DocumentFormat formatAt(const std::filesystem::path& path);

// Returns "Kind: message" of the RunError call throws, "(nothing thrown)" when it throws none.
std::string runErrorText(const std::function<void()>& call);
