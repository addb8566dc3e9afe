#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "package/jar_writer.h"

// The manifest's entry name, in every jar.
inline constexpr char kManifestEntry[] = "META-INF/MANIFEST.MF";

// One entry of the template as stored, to be copied into a book's jar unchanged.
struct TemplateEntry {
  std::string name;  // as stored, in the archive's own encoding
  EntryInfo info;
  std::string data;  // the stored bytes, compressed as they are
};

// What a book's descriptor repeats of the template's manifest, so that jad and jar agree.
struct SuiteIdentity {
  std::string midlet;   // MIDlet-1: the reader's name, icon and class
  std::string vendor;   // MIDlet-Vendor
  std::string version;  // MIDlet-Version
};

// The template archive, read whole and checked once, before a book is made from it.
struct TemplateJar {
  std::filesystem::path path;
  std::string bytes;                   // the file as it is
  std::vector<TemplateEntry> entries;  // in their stored order, the manifest among them
  std::string manifest;                // the manifest's text
  SuiteIdentity identity;
};

// Reads the template at path and checks it: a zip archive whose every entry reads back to its
// CRC, with a manifest that gives MIDlet-1, MIDlet-Vendor and MIDlet-Version. Throws
// RunError("FileCopyError") naming the file and the reason.
TemplateJar loadTemplate(const std::filesystem::path& path);

// Writes the template's entries into jar as a book's jar starts: each copied as stored, but the
// manifest, whose MIDlet-Name becomes suiteName, deflated anew; an entry for which replaced is
// true is left out. Returns the names written, in order. Throws RunError("ArchiveError").
std::vector<std::string> writeTemplateEntries(
    const TemplateJar& templateJar, const std::string& suiteName, JarWriter& jar,
    const std::function<bool(const std::string&)>& replaced = nullptr);
