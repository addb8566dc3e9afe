#include "documents/fb2_fragments.h"

#include <cstring>

#include "documents/document_fault.h"

namespace {

constexpr size_t npos = std::string_view::npos;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isNameStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

bool isAllSpace(std::string_view text) {
  for (char c : text)
    if (!isSpace(c)) return false;
  return true;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != prefix[i]) return false;
  return true;
}

bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// True for the encodings in which every byte below 0x80 is that ASCII character and nothing
// else, so that a '<' or a quote in the bytes is one in the text. Others (UTF-16, ISO-2022,
// Shift_JIS trail bytes, EBCDIC) are read whole.
bool keepsAscii(std::string_view name) {
  for (std::string_view exact :
       {"utf-8", "us-ascii", "ascii", "koi8-r", "koi8-u", "ibm866", "cp866"})
    if (name.size() == exact.size() && startsWithNoCase(name, exact)) return true;
  for (std::string_view numbered : {"iso-8859-", "windows-125", "cp125"})
    if (startsWithNoCase(name, numbered) && isDigits(name.substr(numbered.size()))) return true;
  return false;
}

class Scanner {
 public:
  Scanner(std::string_view bytes, size_t runBytes) : b_(bytes), runBytes_(runBytes) {}

  std::optional<Fb2Fragments> scan() {
    if (b_.starts_with("\xFE\xFF") || b_.starts_with("\xFF\xFE")) return std::nullopt;
    if (std::memchr(b_.data(), '\0', b_.size()) != nullptr) return std::nullopt;
    size_t at = b_.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
    if (isXmlTarget(at)) {
      const size_t end = b_.find("?>", at);
      if (end == npos) return std::nullopt;
      out_.declaration = b_.substr(at, end + 2 - at);
      if (!encodingKeepsAscii(at > 0)) return std::nullopt;
      at = end + 2;
    }
    while (at != npos) {
      const void* found = std::memchr(b_.data() + at, '<', b_.size() - at);
      const size_t lt = found ? static_cast<const char*>(found) - b_.data() : b_.size();
      if (open_.empty() && !isAllSpace(b_.substr(at, lt - at))) return std::nullopt;
      if (lt == b_.size()) break;
      at = markup(lt);
    }
    if (at == npos || !open_.empty() || out_.bodies.empty()) return std::nullopt;
    out_.skeleton.append(b_.substr(kept_));
    return std::move(out_);
  }

 private:
  // Returns the offset past the markup at lt, npos for anything not understood.
  size_t markup(size_t lt) {
    const std::string_view rest = b_.substr(lt);
    if (rest.starts_with("<?")) {
      if (isXmlTarget(lt) || nameEnd(lt + 2) == lt + 2) return npos;
      return past("?>", lt + 2);
    }
    if (rest.starts_with("<!--")) return past("-->", lt + 4);
    if (rest.starts_with("<![CDATA[")) return open_.empty() ? npos : past("]]>", lt + 9);
    if (rest.starts_with("</")) return endTag(lt);
    if (rest.size() > 1 && isNameStart(rest[1])) return startTag(lt);
    return npos;
  }

  size_t startTag(size_t lt) {
    const size_t nameAt = lt + 1, nameStop = nameEnd(nameAt);
    bool empty = false;
    const size_t end = attributesEnd(nameStop, empty);
    if (end == npos) return npos;
    const std::string_view name = b_.substr(nameAt, nameStop - nameAt);
    const std::string_view tag = b_.substr(lt, end - lt);
    const size_t colon = name.rfind(':');
    const bool body = name.substr(colon == npos ? 0 : colon + 1) == "body";
    if (open_.empty()) {
      if (!out_.rootStart.empty() || empty || body) return npos;
      out_.rootStart = tag;
    } else if (body) {
      if (open_.size() != 1) return npos;
      out_.bodies.push_back({tag, {}, {}});
      if (!empty) {
        inBody_ = true;
        runStart_ = end;
        firstChild_ = true;
      }
    } else if (inBody_ && open_.size() == 2) {
      // A child of a body: the run so far ends before it once it is long enough.
      if (!firstChild_ && lt - runStart_ >= runBytes_) cutRun(lt);
      firstChild_ = false;
    }
    if (!empty) open_.push_back(name);
    if (open_.size() > static_cast<size_t>(kMaxDocumentDepth)) return npos;
    return end;
  }

  size_t endTag(size_t lt) {
    const size_t nameStop = nameEnd(lt + 2);
    size_t at = nameStop;
    while (at < b_.size() && isSpace(b_[at])) ++at;
    if (nameStop == lt + 2 || at == b_.size() || b_[at] != '>') return npos;
    if (open_.empty() || open_.back() != b_.substr(lt + 2, nameStop - lt - 2)) return npos;
    const std::string_view tag = b_.substr(lt, at + 1 - lt);
    if (open_.size() == 1) out_.rootEnd = tag;
    if (open_.size() == 2 && inBody_) {
      // The body's content leaves the skeleton; its tags stay.
      Fb2Fragments::Body& body = out_.bodies.back();
      if (lt > runStart_) cutRun(lt);
      body.end = tag;
      const size_t contentStart = body.start.data() + body.start.size() - b_.data();
      out_.skeleton.append(b_.substr(kept_, contentStart - kept_));
      kept_ = lt;
      inBody_ = false;
    }
    open_.pop_back();
    return at + 1;
  }

  void cutRun(size_t at) {
    out_.bodies.back().runs.push_back(b_.substr(runStart_, at - runStart_));
    runStart_ = at;
  }

  // Returns the offset past a start tag's attributes and its '>' from at, just after its
  // name, with empty set for "/>"; npos when they are no attributes.
  size_t attributesEnd(size_t at, bool& empty) const {
    while (true) {
      const size_t spaced = at;
      while (at < b_.size() && isSpace(b_[at])) ++at;
      if (at == b_.size()) return npos;
      if (b_[at] == '>') return at + 1;
      if (b_[at] == '/') {
        empty = true;
        return at + 1 < b_.size() && b_[at + 1] == '>' ? at + 2 : npos;
      }
      const size_t nameStop = nameEnd(at);
      if (at == spaced || nameStop == at) return npos;
      at = nameStop;
      while (at < b_.size() && isSpace(b_[at])) ++at;
      if (at == b_.size() || b_[at] != '=') return npos;
      ++at;
      while (at < b_.size() && isSpace(b_[at])) ++at;
      if (at == b_.size() || (b_[at] != '"' && b_[at] != '\'')) return npos;
      at = b_.find(b_[at], at + 1);
      if (at == npos) return npos;
      ++at;
    }
  }

  // Returns the end of the name at at; at itself when none starts there.
  size_t nameEnd(size_t at) const {
    if (at >= b_.size() || !isNameStart(b_[at])) return at;
    while (at < b_.size() && isNameChar(b_[at])) ++at;
    return at;
  }

  size_t past(std::string_view terminator, size_t from) const {
    const size_t at = b_.find(terminator, from);
    return at == npos ? npos : at + terminator.size();
  }

  // True when a processing instruction with the reserved target "xml" starts at at.
  bool isXmlTarget(size_t at) const {
    const std::string_view rest = b_.substr(at);
    return startsWithNoCase(rest, "<?xml") && rest.size() > 5 &&
           (isSpace(rest[5]) || rest[5] == '?');
  }

  // True when the declaration names no encoding or one that keeps ASCII; after a UTF-8 byte
  // order mark, only UTF-8 itself.
  bool encodingKeepsAscii(bool marked) const {
    const std::string_view declaration = out_.declaration;
    const size_t named = declaration.find("encoding");
    if (named == npos) return true;
    size_t at = named + 8;
    while (at < declaration.size() && isSpace(declaration[at])) ++at;
    if (at == declaration.size() || declaration[at] != '=') return false;
    ++at;
    while (at < declaration.size() && isSpace(declaration[at])) ++at;
    if (at == declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
      return false;
    const size_t close = declaration.find(declaration[at], at + 1);
    if (close == npos) return false;
    const std::string_view name = declaration.substr(at + 1, close - at - 1);
    if (marked) return name.size() == 5 && startsWithNoCase(name, "utf-8");
    return keepsAscii(name);
  }

  std::string_view b_;
  size_t runBytes_;
  Fb2Fragments out_;
  std::vector<std::string_view> open_;  // the names of the open elements, the root's first
  bool inBody_ = false;
  bool firstChild_ = false;
  size_t runStart_ = 0;
  size_t kept_ = 0;  // where the bytes not yet in the skeleton start
};

}  // namespace

std::optional<Fb2Fragments> findFb2Fragments(std::string_view bytes, size_t runBytes) {
  return Scanner(bytes, runBytes).scan();
}

std::string fb2Fragment(const Fb2Fragments& fragments, const Fb2Fragments::Body& body,
                        std::string_view run) {
  std::string document;
  document.reserve(fragments.declaration.size() + fragments.rootStart.size() + body.start.size() +
                   run.size() + body.end.size() + fragments.rootEnd.size());
  for (std::string_view part :
       {fragments.declaration, fragments.rootStart, body.start, run, body.end, fragments.rootEnd})
    document.append(part);
  return document;
}
