#pragma once

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "documents/byte_source.h"
#include "documents/document_fault.h"

class InFile;

// A zip archive opened to read its members, whole or as streams, each within the limits: what
// the central directory declares is checked first, and the bytes are counted while they are
// inflated, as a forged directory may declare less than the member holds. The archive is read from
// the open file, as far as the size it had when opened, so it is the file that was checked whatever
// now stands under its name.
class ZipMembers {
 public:
  // Opens the archive in source, which must outlive it. Throws DocumentFault when it is no
  // sound zip archive, or holds more members than limits allow.
  ZipMembers(const InFile& source, const DocumentLimits& limits);
  virtual ~ZipMembers();
  ZipMembers(const ZipMembers&) = delete;
  ZipMembers& operator=(const ZipMembers&) = delete;

  // Returns the members' names in the archive's order, folders included.
  const std::vector<std::string>& names() const { return names_; }
  // Returns true when the archive holds a member of exactly this name.
  bool has(const std::string& name) const;
  // Returns the unpacked bytes of member name. Throws DocumentFault when it is missing,
  // encrypted, damaged, or unpacks past the limits.
  std::string read(const std::string& name);
  // Returns member name as a stream, inflated as it is read: a large member is never held
  // whole. Its bytes count against the same limits as read()'s, the total included, as they
  // are read; the stream throws DocumentFault as read() would. The archive must outlive it.
  // Virtual so that a test may stand in a source of its own.
  virtual std::unique_ptr<ByteSource> open(const std::string& name);
  // Returns the unpacked size the directory declares for member name; 0 when it declares none
  // or there is no such member.
  uint64_t size(const std::string& name) const;
  // Returns the unpacked bytes of member name when they are at most maxBytes, without counting
  // them against the limits; empty when it is missing, larger, encrypted or damaged.
  std::string peek(const std::string& name, uint64_t maxBytes);

  // How libzip reads the archive from the open file.
  struct Reading {
    const InFile* file;
    zip_uint64_t size;
    zip_uint64_t offset = 0;
    zip_error_t error;
  };

 private:
  // Unpacks member name within limits, done bytes of whose total are used already.
  std::string unpack(const std::string& name, const DocumentLimits& limits, uint64_t done);
  // Returns the index and directory entry of member name, checked as no more than limits
  // allow, done bytes of whose total are used already. Throws DocumentFault.
  std::pair<zip_uint64_t, zip_stat_t> entry(const std::string& name, const DocumentLimits& limits,
                                            uint64_t done) const;
  // Returns the index of member name, the first of that name; none when there is no such member.
  std::optional<zip_uint64_t> indexOf(const std::string& name) const;

  Reading reading_;
  zip_t* zip_ = nullptr;
  DocumentLimits limits_;
  uint64_t total_ = 0;  // bytes read from all members so far
  std::vector<std::string> names_;
  std::unordered_map<std::string, zip_uint64_t> indexes_;  // each name's first member
};
