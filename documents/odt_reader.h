#pragma once

#include "documents/book_text_builder.h"
#include "documents/zip_members.h"

// Reads an OpenDocument text (content.xml) into out: headings as titles, paragraphs and line
// breaks as lines, lists, sections and tables row by row, frames' images as images, and the
// notes, led by their citations, to the notes. Tracked changes, annotations and generated
// indexes are left out. Throws DocumentFault.
void readOdt(ZipMembers& zip, BookTextBuilder& out);
