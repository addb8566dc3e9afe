#pragma once

#include "documents/book_text_builder.h"
#include "documents/zip_members.h"

// Reads a Word document (word/document.xml) into out: paragraphs of a heading or title style
// (or with an outline level) as titles, line breaks as lines, tables row by row, drawings as
// images, and the footnotes and endnotes, numbered as referenced, to the notes. Deleted
// revisions and field codes are left out. Throws DocumentFault.
void readDocx(ZipMembers& zip, BookTextBuilder& out);
