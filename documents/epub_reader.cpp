#include "documents/epub_reader.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "documents/document_fault.h"
#include "documents/html_reader.h"
#include "documents/xml_document.h"

namespace {

constexpr const char* kContainer = "META-INF/container.xml";
constexpr const char* kEncryption = "META-INF/encryption.xml";

// Font obfuscation hides fonts, not the text: such a book still reads.
const std::set<std::string> kFontObfuscation = {"http://www.idpf.org/2008/embedding",
                                                "http://ns.adobe.com/pdf/enc#RC"};

// Calls visit for each element below node, at any depth.
template <class Visit>
void forEachElement(const xmlNode* node, Visit& visit) {
  forEachChild(node, [&](const xmlNode* c) {
    if (c->type != XML_ELEMENT_NODE) return;
    visit(c);
    forEachElement(c, visit);
  });
}

std::string packagePath(ZipMembers& zip) {
  if (!zip.has(kContainer)) throw DocumentFault("в EPUB нет «META-INF/container.xml»");
  const XmlDocument doc = parseXml(zip.read(kContainer), kContainer);
  std::string path;
  auto visit = [&](const xmlNode* node) {
    if (path.empty() && isElement(node, "rootfile") &&
        attribute(node, "media-type") == "application/oebps-package+xml")
      path = attribute(node, "full-path");
  };
  forEachElement(xmlDocGetRootElement(doc.get()), visit);
  if (path.empty()) throw DocumentFault("в «META-INF/container.xml» не указан пакет книги");
  return resolveHref("", path);
}

// The members whose content is encrypted, fonts hidden by obfuscation not counted.
std::set<std::string> encryptedMembers(ZipMembers& zip) {
  std::set<std::string> members;
  if (!zip.has(kEncryption)) return members;
  const XmlDocument doc = parseXml(zip.read(kEncryption), kEncryption);
  auto visit = [&](const xmlNode* data) {
    if (!isElement(data, "EncryptedData")) return;
    std::string method;
    std::vector<std::string> uris;
    auto inner = [&](const xmlNode* node) {
      if (isElement(node, "EncryptionMethod")) method = attribute(node, "Algorithm");
      if (isElement(node, "CipherReference")) uris.push_back(attribute(node, "URI"));
    };
    forEachElement(data, inner);
    if (kFontObfuscation.count(method)) return;
    for (const std::string& uri : uris) members.insert(resolveHref("", uri));
  };
  forEachElement(xmlDocGetRootElement(doc.get()), visit);
  return members;
}

bool isMarkup(const std::string& mediaType) {
  return mediaType == "application/xhtml+xml" || mediaType == "text/html";
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string resolveHref(const std::string& from, const std::string& href) {
  std::string decoded;
  const std::string bare = href.substr(0, href.find('#'));
  for (size_t i = 0; i < bare.size(); ++i) {
    if (bare[i] == '%' && i + 2 < bare.size() && hexValue(bare[i + 1]) >= 0 &&
        hexValue(bare[i + 2]) >= 0) {
      decoded += static_cast<char>(hexValue(bare[i + 1]) * 16 + hexValue(bare[i + 2]));
      i += 2;
    } else {
      decoded += bare[i];
    }
  }
  std::string joined = decoded;
  if (!decoded.empty() && decoded[0] != '/') {
    const size_t slash = from.rfind('/');
    joined = (slash == std::string::npos ? "" : from.substr(0, slash + 1)) + decoded;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string part = joined.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string path;
  for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
  return path;
}

namespace {

struct Item {
  std::string path;
  std::string mediaType;
  std::string properties;
};

// What the package says: its items by id, its spine in reading order, and its NCX's id.
struct Package {
  std::map<std::string, Item> manifest;
  std::vector<std::string> spine;  // the linear itemrefs' ids, then the others'
  std::string ncx;                 // the spine's toc attribute
};

Package readPackage(ZipMembers& zip, const std::string& path) {
  const XmlDocument opf = parseXml(zip.read(path), path);
  Package package;
  std::vector<std::string> nonLinear;
  auto visit = [&](const xmlNode* node) {
    if (isElement(node, "item")) {
      package.manifest[attribute(node, "id")] = {resolveHref(path, attribute(node, "href")),
                                                 attribute(node, "media-type"),
                                                 attribute(node, "properties")};
    } else if (isElement(node, "itemref")) {
      (attribute(node, "linear") == "no" ? nonLinear : package.spine)
          .push_back(attribute(node, "idref"));
    } else if (isElement(node, "spine")) {
      package.ncx = attribute(node, "toc");
    }
  };
  forEachElement(xmlDocGetRootElement(opf.get()), visit);
  package.spine.insert(package.spine.end(), nonLinear.begin(), nonLinear.end());
  return package;
}

// The content documents in reading order, each once: a spine may name one document many
// times, by several items or by fragments of it, and it is still one text.
std::vector<std::string> contentDocuments(const Package& package) {
  std::vector<std::string> documents;
  std::set<std::string> seen;
  for (const std::string& id : package.spine) {
    const auto item = package.manifest.find(id);
    if (item == package.manifest.end() || !isMarkup(item->second.mediaType)) continue;
    if (seen.insert(item->second.path).second) documents.push_back(item->second.path);
  }
  return documents;
}

bool hasWord(const std::string& list, std::string_view word) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find_first_of(" \t\r\n", start);
    if (end == std::string::npos) end = list.size();
    if (std::string_view(list).substr(start, end - start) == word) return true;
    start = end + 1;
  }
  return false;
}

std::string fragmentOf(const std::string& href) {
  const size_t hash = href.find('#');
  return hash == std::string::npos ? std::string() : href.substr(hash + 1);
}

// Where the package's navigation points: a document, a fragment of it, and the title there.
struct NavPoint {
  std::string document;
  std::string fragment;
  std::string title;
};

// The EPUB 3 navigation document's table of contents, in its order.
std::vector<NavPoint> navDocumentPoints(ZipMembers& zip, const std::string& path) {
  const XmlDocument doc = parseXml(zip.read(path), path);
  const xmlNode* toc = nullptr;
  const xmlNode* first = nullptr;
  auto findNav = [&](const xmlNode* node) {
    if (!isElement(node, "nav")) return;
    if (first == nullptr) first = node;
    if (toc == nullptr && hasWord(attribute(node, "type"), "toc")) toc = node;
  };
  forEachElement(xmlDocGetRootElement(doc.get()), findNav);
  if (toc == nullptr) toc = first;
  std::vector<NavPoint> points;
  if (toc == nullptr) return points;
  auto visit = [&](const xmlNode* node) {
    if (!isElement(node, "a")) return;
    const std::string href = attribute(node, "href");
    if (href.empty()) return;
    points.push_back({resolveHref(path, href), fragmentOf(href), textWithin(node)});
  };
  forEachElement(toc, visit);
  return points;
}

// The EPUB 2 NCX's navigation points, in document order.
std::vector<NavPoint> ncxPoints(ZipMembers& zip, const std::string& path) {
  const XmlDocument doc = parseXml(zip.read(path), path);
  std::vector<NavPoint> points;
  auto visit = [&](const xmlNode* point) {
    if (!isElement(point, "navPoint")) return;
    std::string title, src;
    forEachChild(point, [&](const xmlNode* child) {
      if (isElement(child, "navLabel")) title = textWithin(child);
      if (isElement(child, "content")) src = attribute(child, "src");
    });
    if (!src.empty()) points.push_back({resolveHref(path, src), fragmentOf(src), title});
  };
  forEachElement(xmlDocGetRootElement(doc.get()), visit);
  return points;
}

// The package's own table of contents: the EPUB 3 navigation document, else the NCX. A
// navigation that cannot be read costs the titles only, which the headings then give.
std::vector<NavPoint> navigation(ZipMembers& zip, const Package& package) {
  std::string nav, ncx;
  for (const auto& [id, item] : package.manifest) {
    if (nav.empty() && hasWord(item.properties, "nav")) nav = item.path;
    if (id == package.ncx ||
        (package.ncx.empty() && ncx.empty() && item.mediaType == "application/x-dtbncx+xml"))
      ncx = item.path;
  }
  for (const std::string& path : {nav, ncx}) {
    if (path.empty() || !zip.has(path)) continue;
    try {
      std::vector<NavPoint> points =
          path == nav ? navDocumentPoints(zip, path) : ncxPoints(zip, path);
      if (!points.empty()) return points;
    } catch (const DocumentFault&) {
    }
  }
  return {};
}

// The titles of one document: those at its start, and those at each fragment, each once.
struct DocumentTitles {
  std::vector<std::string> atStart;
  std::multimap<std::string, std::string> atFragment;  // in the navigation's order per id
};

std::map<std::string, DocumentTitles> titlesByDocument(const std::vector<NavPoint>& points) {
  std::map<std::string, DocumentTitles> titles;
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  for (const NavPoint& point : points) {
    const std::string title = BookTextBuilder::normalised(point.title);
    if (title.empty() || !seen.insert({point.document, point.fragment, title}).second) continue;
    DocumentTitles& document = titles[point.document];
    if (point.fragment.empty()) {
      document.atStart.push_back(title);
    } else {
      document.atFragment.emplace(point.fragment, title);
    }
  }
  return titles;
}

// Reads one content document into out, the navigation's titles at their places.
void readDocument(ByteSource& source, const std::string& path, const DocumentTitles* titles,
                  BookTextBuilder& out) {
  if (titles == nullptr) {
    readHtml(source, path, out);
    return;
  }
  for (const std::string& title : titles->atStart) out.contentsTitle(title);
  std::multimap<std::string, std::string> left = titles->atFragment;
  HtmlHooks hooks;
  hooks.idSeen = [&](std::string_view id) {
    // An id met twice is the first one's place.
    const auto [from, to] = left.equal_range(std::string(id));
    for (auto at = from; at != to; ++at) out.contentsTitle(at->second);
    left.erase(from, to);
  };
  readHtml(source, path, out, hooks);
}

// A document this large is read as it is inflated, never held whole.
constexpr uint64_t kStreamedBytes = uint64_t{16} << 20;

// Reads one document from the archive: a large one as a stream, holding the archive meanwhile,
// a small one inflated whole in turn and then parsed beside the others.
void readMember(ZipMembers& zip, InTurn* turns, size_t index, const std::string& path,
                const DocumentTitles* titles, BookTextBuilder& out) {
  const auto inTurn = [&](auto step) {
    return turns != nullptr ? turns->take(index, step) : step();
  };
  // Every look into the archive is made in turn: the archive is not for two threads at once.
  std::string bytes;
  const bool streamed = inTurn([&] {
    const uint64_t size = zip.size(path);
    if (size <= kStreamedBytes) {
      bytes = zip.read(path);
      return false;
    }
    out.reserve(size);
    const std::unique_ptr<ByteSource> source = zip.open(path);
    readDocument(*source, path, titles, out);
    return true;
  });
  if (streamed) return;
  MemorySource source(bytes);
  readDocument(source, path, titles, out);
}

}  // namespace

void readEpub(ZipMembers& zip, BookTextBuilder& out, const ParseOptions& options) {
  const std::string package = packagePath(zip);
  const std::set<std::string> encrypted = encryptedMembers(zip);
  if (!zip.has(package)) throw DocumentFault("в EPUB нет пакета книги «" + package + "»");
  const Package opf = readPackage(zip, package);
  const std::vector<std::string> documents = contentDocuments(opf);
  if (documents.empty()) throw DocumentFault("в EPUB нет ни одного документа книги");
  for (const std::string& document : documents)
    if (encrypted.count(document))
      throw DocumentFault("EPUB зашифрован: «" + document + "» не прочесть без ключа");
  const std::map<std::string, DocumentTitles> titles = titlesByDocument(navigation(zip, opf));
  const auto titlesOf = [&](const std::string& document) -> const DocumentTitles* {
    const auto found = titles.find(document);
    return found == titles.end() ? nullptr : &found->second;
  };
  uint64_t bytes = 0;
  for (const std::string& document : documents) bytes += zip.size(document);
  // A book's text is seldom longer than its documents' markup.
  out.reserve(static_cast<size_t>(std::min<uint64_t>(bytes, SIZE_MAX)));
  // A single document goes straight into the book, never through a part copied after it.
  if (options.threads <= 1 || documents.size() == 1) {
    for (size_t i = 0; i < documents.size(); ++i)
      readMember(zip, nullptr, i, documents[i], titlesOf(documents[i]), out);
    return;
  }
  // The archive serves one reader at a time, and counts what it unpacks in the order read.
  InTurn turns;
  ParseAhead<BookTextBuilder> ahead(documents.size(), options.pool, options.threads, [&](size_t i) {
    BookTextBuilder part;
    try {
      readMember(zip, &turns, i, documents[i], titlesOf(documents[i]), part);
    } catch (...) {
      turns.pass(i);
      throw;
    }
    return part;
  });
  for (size_t i = 0; i < documents.size(); ++i) out.append(ahead.next());
}
