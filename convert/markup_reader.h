#pragma once

#include <libxml/tree.h>

#include "book_text_builder.h"

// Reads the body of an HTML or XHTML document into out: headings as titles, blocks and line
// breaks as lines, tables row by row, images as images, script and style left out, and
// EPUB's footnotes and endnotes (epub:type, or the role doc-footnote) moved to the notes.
void readMarkup(const xmlDoc* doc, BookTextBuilder& out);
