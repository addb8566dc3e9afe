/*
 * Lets a run take a source named beforehand: what the run shows is handed unchanged to another
 * screen, and its question for a source is answered from a stored string.
 */
#include "given_source.h"

#include <system_error>

std::filesystem::path absoluteFromStart(const std::string& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  // The empty path is tested for itself, so that it stays empty and is later refused as no source.
  return ec || path.empty() ? std::filesystem::path(path) : full;
}

GivenSourceUi::GivenSourceUi(RunUi& screen, std::string source)
    : screen_(screen), source_(std::move(source)) {}

void GivenSourceUi::showStage(const std::string& text) { screen_.showStage(text); }

void GivenSourceUi::showPosition(int position) { screen_.showPosition(position); }

std::string GivenSourceUi::chooseSource(const std::filesystem::path&) { return source_; }

void GivenSourceUi::showMessage(Message message) { screen_.showMessage(message); }

void GivenSourceUi::showFailure(const std::string& kind, int step, const std::string& text) {
  screen_.showFailure(kind, step, text);
}
