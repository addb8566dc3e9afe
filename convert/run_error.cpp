/*
 * Builds the failure messages and the exception that carries them. fileError joins the path from
 * quotedPath with the reason from systemReason, and keeps the errno so that a caller can rethrow
 * the failure under another kind.
 */
#include "run_error.h"

#include <cstring>
#include <system_error>

RunError::RunError(std::string kind, const std::string& message, int err)
    : std::runtime_error(message), kind_(std::move(kind)), code_(err) {}

std::string systemReason(int err) {
  char buffer[256];
  // The GNU form: returns either buffer or a static text of its own.
  return strerror_r(err, buffer, sizeof buffer);
}

// Normalised by text alone, with links left unresolved: /a/./b/../c reads /a/c.
std::string quotedPath(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  return "«" + (ec ? path : full).lexically_normal().string() + "»";
}

RunError fileError(const std::string& kind, const std::string& what,
                   const std::filesystem::path& path, int err) {
  return RunError(kind, what + " " + quotedPath(path) + ": " + systemReason(err), err);
}
