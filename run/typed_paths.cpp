#include "run/typed_paths.h"

#include <algorithm>

namespace {

constexpr char kOpen[] = "«";
constexpr char kClose[] = "»";

}  // namespace

std::filesystem::path normalTyped(const std::string& typed) {
  std::filesystem::path normal = std::filesystem::path(typed).lexically_normal();
  // "out/" names the folder "out".
  if (normal.has_relative_path() && !normal.has_filename()) normal = normal.parent_path();
  return normal;
}

void TypedPaths::add(const std::filesystem::path& full, const std::string& typed) {
  if (typed.empty()) return;
  std::filesystem::path folder = normalTyped(full.string());
  std::filesystem::path named = normalTyped(typed);
  typed_.push_back({folder.string(), named, true});
  // The folders typed on the way: "no/such" of "no/such/shelf".
  while (named.has_parent_path() && named.has_relative_path() && named.filename() != ".." &&
         named.parent_path() != named.root_path()) {
    named = named.parent_path();
    folder = folder.parent_path();
    typed_.push_back({folder.string(), named, false});
  }
  // The deepest first, so a book folder under a typed one names its own typing first.
  std::sort(typed_.begin(), typed_.end(),
            [](const Typed& a, const Typed& b) { return a.full.size() > b.full.size(); });
}

std::string TypedPaths::shown(const std::string& path) const {
  for (const auto& [full, typed, under] : typed_) {
    if (path == full) return typed.string();
    if (under && path.size() > full.size() && path.compare(0, full.size(), full) == 0 &&
        (path[full.size()] == '/' || full.back() == '/'))
      return (typed / path.substr(full.size() + (full.back() == '/' ? 0 : 1)))
          .lexically_normal()
          .string();
  }
  return path;
}

std::string TypedPaths::apply(const std::string& text) const {
  std::string out;
  size_t at = 0;
  while (true) {
    const size_t open = text.find(kOpen, at);
    const size_t close = open == std::string::npos ? open : text.find(kClose, open);
    if (close == std::string::npos) break;
    const size_t inside = open + sizeof kOpen - 1;
    out += text.substr(at, inside - at) + shown(text.substr(inside, close - inside));
    at = close;
  }
  return out + text.substr(at);
}
