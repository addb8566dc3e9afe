#include "epub_reader.h"

#include <map>
#include <set>
#include <vector>

#include "document_fault.h"
#include "html_reader.h"
#include "xml_document.h"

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

void readEpub(ZipMembers& zip, BookTextBuilder& out, const ParseOptions& options) {
  const std::string package = packagePath(zip);
  const std::set<std::string> encrypted = encryptedMembers(zip);
  if (!zip.has(package)) throw DocumentFault("в EPUB нет пакета книги «" + package + "»");
  const XmlDocument opf = parseXml(zip.read(package), package);
  struct Item {
    std::string path;
    std::string mediaType;
  };
  std::map<std::string, Item> manifest;
  std::vector<std::string> linear;
  std::vector<std::string> nonLinear;
  auto visit = [&](const xmlNode* node) {
    if (isElement(node, "item")) {
      manifest[attribute(node, "id")] = {resolveHref(package, attribute(node, "href")),
                                         attribute(node, "media-type")};
    } else if (isElement(node, "itemref")) {
      (attribute(node, "linear") == "no" ? nonLinear : linear).push_back(attribute(node, "idref"));
    }
  };
  forEachElement(xmlDocGetRootElement(opf.get()), visit);
  linear.insert(linear.end(), nonLinear.begin(), nonLinear.end());
  std::vector<std::string> documents;
  for (const std::string& id : linear) {
    const auto item = manifest.find(id);
    if (item == manifest.end() || !isMarkup(item->second.mediaType)) continue;
    documents.push_back(item->second.path);
  }
  if (documents.empty()) throw DocumentFault("в EPUB нет ни одного документа книги");
  for (const std::string& document : documents)
    if (encrypted.count(document))
      throw DocumentFault("EPUB зашифрован: «" + document + "» не прочесть без ключа");
  if (options.threads == 0) {
    for (const std::string& document : documents) {
      const std::string bytes = zip.read(document);
      MemorySource src(bytes);
      readHtml(src, document, out);
    }
    return;
  }
  // The archive serves one reader at a time, and counts what it unpacks in the order read.
  InTurn turns;
  ParseAhead<BookTextBuilder> ahead(documents.size(), options.threads, [&](size_t i) {
    const std::string bytes = turns.take(i, [&] { return zip.read(documents[i]); });
    BookTextBuilder part;
    MemorySource src(bytes);
    readHtml(src, documents[i], part);
    return part;
  });
  for (size_t i = 0; i < documents.size(); ++i) out.append(ahead.next());
}
