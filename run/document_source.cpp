#include "run/document_source.h"

#include <new>
#include <stdexcept>
#include <system_error>

#include "documents/document_module.h"
#include "documents/head_format.h"
#include "fs/run_error.h"

namespace {

// Throws what the module told, as it was thrown there.
[[noreturn]] void throwAgain(const DocumentFailure& failure) {
  using What = DocumentFailure::What;
  if (failure.what == What::kRunError) throw RunError(failure.kind, failure.message, failure.code);
  if (failure.what == What::kOutOfMemory) throw std::bad_alloc();
  if (failure.what == What::kSystem)
    throw std::system_error(failure.code, std::generic_category(), failure.message);
  throw std::runtime_error(failure.message);
}

}  // namespace

RecognisedSource::~RecognisedSource() {
  if (document_ != nullptr) calls_->close(document_);
}

RecognisedSource::RecognisedSource(RecognisedSource&& other) noexcept
    : calls_(other.calls_), document_(other.document_) {
  other.document_ = nullptr;
}

BookText RecognisedSource::read(const ParseOptions& options) {
  BookText text;
  DocumentFailure failure;
  if (!calls_->read(*document_, options, text, failure)) throwAgain(failure);
  return text;
}

RecognisedSource recogniseSource(const InFile& source) {
  if (!isDocument(source)) return {};
  const DocumentCalls& calls = documentCalls();
  DocumentFailure failure;
  OpenDocument* document = calls.recognise(source, failure);
  if (failure.what != DocumentFailure::What::kNone) throwAgain(failure);
  return {calls, document};
}
