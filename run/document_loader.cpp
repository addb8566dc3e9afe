// The program's documents: the module, loaded the first time a document is read.
#include "documents/document_module.h"
#include "fs/module_file.h"
#include "fs/run_error.h"

const DocumentCalls& documentCalls() {
  // A load that fails throws, and is tried again by the next document.
  static const DocumentCalls& calls = []() -> const DocumentCalls& {
    const ModuleEntry module = loadModuleEntry(kDocumentModuleName, kDocumentEntryName);
    if (module.entry == nullptr)
      throw RunError("ModuleError",
                     "Не удалось загрузить модуль чтения документов " + quotedPath(module.path) +
                         ": " + module.why,
                     module.err);
    using Entry = const DocumentCalls* (*)();
    return *reinterpret_cast<Entry>(module.entry)();
  }();
  return calls;
}
