#pragma once

#include <memory>
#include <string>

#include "documents/byte_source.h"
#include "documents/text_encoding.h"

// Reads the start of source into head and returns the decoder for the document: UTF-16 by its
// byte order mark or its "<", UTF-8 by its byte order mark, else the encoding the XML
// declaration or a meta charset in the first 4 KiB names, else the guess over the first 1 MiB.
std::unique_ptr<TextDecoder> chooseHtmlDecoder(ByteSource& source, std::string& head);
