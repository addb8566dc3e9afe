#pragma once

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "document_fault.h"

// A zip archive opened to read its members whole, each within the limits: what the central
// directory declares is checked first, and the bytes are counted while they are inflated, as a
// forged directory may declare less than the member holds.
class ZipMembers {
 public:
  // Opens the archive. Throws DocumentFault when it is no sound zip archive.
  ZipMembers(const std::filesystem::path& path, const DocumentLimits& limits);
  ~ZipMembers();
  ZipMembers(const ZipMembers&) = delete;
  ZipMembers& operator=(const ZipMembers&) = delete;

  // Returns the members' names in the archive's order, folders included.
  const std::vector<std::string>& names() const { return names_; }
  // Returns true when the archive holds a member of exactly this name.
  bool has(const std::string& name) const;
  // Returns the unpacked bytes of member name. Throws DocumentFault when it is missing,
  // encrypted, damaged, or unpacks past the limits.
  std::string read(const std::string& name);

 private:
  zip_t* zip_ = nullptr;
  DocumentLimits limits_;
  uint64_t total_ = 0;  // bytes read from all members so far
  std::vector<std::string> names_;
};

// Returns true when the file starts as a zip archive does.
bool looksLikeZip(std::string_view head);
