#pragma once

#include <libxml/tree.h>

#include "book_text_builder.h"

// Reads a FictionBook document into out: the bodies' sections with their titles, poems line
// by line, epigraphs and citations, tables row by row, images as images, and the notes body
// (and the comments body) to the notes, each note led by its mark. Throws DocumentFault when
// the root is no FictionBook.
void readFb2(const xmlDoc* doc, BookTextBuilder& out);
