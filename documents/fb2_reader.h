#pragma once

#include <string>
#include <string_view>

#include "documents/book_text_builder.h"
#include "documents/parse_ahead.h"

// Reads a FictionBook document into out: the bodies' sections with their titles, poems line
// by line, epigraphs and citations, tables row by row, images as images, and the notes body
// (and the comments body) to the notes, each note led by its mark. Throws DocumentFault when
// the root is no FictionBook, and for the faults of parseXml. The XML is read as a stream,
// each child of a body whole: a book's tree is never held at once. A large one whose bodies
// can be cut is parsed in pieces of about options.pieceBytes on options.threads threads, and
// read whole as above when any piece fails, so that the fault and its message are the whole
// document's. where names the zip member in messages, empty for the file itself.
void readFb2(std::string_view bytes, const std::string& where, BookTextBuilder& out,
             const ParseOptions& options = {});

// Reads the document as readFb2 does, in pieces of about options.pieceBytes whatever its size.
// Returns false, out as it was, when it cannot be cut or any piece fails to parse or is not as
// in the whole document.
bool readFb2InPieces(std::string_view bytes, const std::string& where, BookTextBuilder& out,
                     const ParseOptions& options);
