#include "fs/virtual_folder.h"

#include <sys/statfs.h>

#include <system_error>

namespace {

// The kinds of file system the kernel makes up as it is read (linux/magic.h).
constexpr long kVirtualKinds[] = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x1cd1,      // devpts
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x73636673,  // securityfs
    0xcafe4a11,  // bpf
    0x62656570,  // configfs
    0x6165676c,  // pstore
    0x42494e4d,  // binfmt_misc
    0x67596969,  // rpc_pipefs
    0x19800202,  // mqueue
};

bool under(const std::filesystem::path& path, const char* top) {
  auto part = path.begin();
  return part != path.end() && *part == "/" && ++part != path.end() && *part == top;
}

}  // namespace

bool isVirtualFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::weakly_canonical(folder, ec);
  for (const std::filesystem::path& path : {folder.lexically_normal(), ec ? folder : real})
    // /dev is a tmpfs that no kind tells from any other.
    if (under(path, "proc") || under(path, "sys") || under(path, "dev")) return true;
  struct statfs fs {};
  if (::statfs(folder.c_str(), &fs) != 0) return false;
  for (long kind : kVirtualKinds)
    if (static_cast<long>(fs.f_type) == kind) return true;
  return false;
}
