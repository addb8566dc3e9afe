#pragma once

#include <string>

#include "documents/converted_text.h"
#include "documents/parse_ahead.h"

class InFile;

// Documents are read in a module of their own, loaded only for a document, so that a plain text
// book starts without libxml2, libzip and what they bring. This is all the run and the module
// share; the program's tests link the module's code instead.

// The module's file name, beside the program or in the install's module folder.
inline constexpr char kDocumentModuleName[] = "libfobrent_documents.so";

// The module's one entry, by this name.
inline constexpr char kDocumentEntryName[] = "fobrent_documents";

// What failed in the module, for the program to throw again as it was thrown there: exceptions
// do not cross the module's edge.
struct DocumentFailure {
  enum class What { kNone, kRunError, kOutOfMemory, kSystem, kOther };
  What what = What::kNone;
  std::string kind;  // a RunError's
  std::string message;
  int code = 0;  // a RunError's errno, or a system error's
};

// A source the module has recognised as a document, and for a zip document its archive, open.
struct OpenDocument;

// The module's calls. None throws: each tells what failed in failure.
struct DocumentCalls {
  // Recognises the open source by its content, as recogniseFormat does; the source must outlive
  // what is returned. Returns none for a plain text, and when it fails.
  OpenDocument* (*recognise)(const InFile& source, DocumentFailure& failure);
  // Reads the document's book text and contents into text, as documentText does, on the run's
  // pool that options points to. Returns false when it fails. The pool crosses the module's
  // edge as it is: the module is built from the same base/ sources as the program, so both see
  // one ThreadPool; its jobs run the module's code, which stays loaded for the program's life,
  // and end before this returns, as every ring waits for its jobs.
  bool (*read)(OpenDocument& document, const ParseOptions& options, BookText& text,
               DocumentFailure& failure);
  // Closes what recognise returned.
  void (*close)(OpenDocument* document);
};

// Returns the module's calls.
extern "C" const DocumentCalls* fobrent_documents();

// Returns the calls of the documents module, loaded on first use in the program, linked in its
// tests. Throws RunError("ModuleError") naming the module's file and the reason when it cannot
// be loaded.
const DocumentCalls& documentCalls();
