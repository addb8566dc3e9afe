#include <new>
#include <stdexcept>
#include <system_error>

#include "documents/document_module.h"
#include "documents/document_text.h"
#include "fs/run_error.h"

struct OpenDocument {
  const InFile& source;
  RecognisedFormat recognised;
};

namespace {

// Runs call, telling what it throws in failure. Returns whether it ended well.
template <class Call>
bool told(DocumentFailure& failure, Call call) {
  using What = DocumentFailure::What;
  try {
    call();
    return true;
  } catch (const RunError& error) {
    failure = {What::kRunError, error.kind(), error.what(), error.code()};
  } catch (const std::bad_alloc&) {
    failure = {What::kOutOfMemory, {}, {}, 0};
  } catch (const std::length_error&) {
    failure = {What::kOutOfMemory, {}, {}, 0};
  } catch (const std::system_error& error) {
    const std::error_category& category = error.code().category();
    const bool system = category == std::generic_category() || category == std::system_category();
    failure = {system ? What::kSystem : What::kOther, {}, error.what(), error.code().value()};
  } catch (const std::exception& error) {
    failure = {What::kOther, {}, error.what(), 0};
  }
  return false;
}

OpenDocument* recognise(const InFile& source, DocumentFailure& failure) {
  OpenDocument* document = nullptr;
  told(failure, [&] {
    RecognisedFormat recognised = recogniseFormat(source);
    if (recognised.format != DocumentFormat::kPlainText)
      document = new OpenDocument{source, std::move(recognised)};
  });
  return document;
}

bool read(OpenDocument& document, const ParseOptions& options, BookText& text,
          DocumentFailure& failure) {
  return told(failure,
              [&] { text = documentText(document.source, document.recognised, {}, options); });
}

void close(OpenDocument* document) { delete document; }

const DocumentCalls kCalls{recognise, read, close};

}  // namespace

extern "C" __attribute__((visibility("default"))) const DocumentCalls* fobrent_documents() {
  return &kCalls;
}

const DocumentCalls& documentCalls() { return kCalls; }
