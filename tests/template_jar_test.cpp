#include "package/template_jar.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "fs/run_error.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// A template whose class is stored, not deflated, so that a change inside it reaches no
// decompressor and only its CRC can tell.
void writeStoredTemplate(const fs::path& path, const std::string& klass) {
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_NE(za, nullptr);
  // The last 0 given to zip_source_buffer leaves the buffer with the caller: libzip reads it when
  // the archive is closed, so klass must stay alive until then.
  zip_file_add(za, kManifestEntry,
               zip_source_buffer(za, kTemplateManifest, std::strlen(kTemplateManifest), 0), 0);
  zip_int64_t at =
      zip_file_add(za, "Fobrent.class", zip_source_buffer(za, klass.data(), klass.size(), 0), 0);
  // The index returned by zip_file_add picks the entry. Without this call libzip would deflate the
  // class, and its bytes could not be found in the archive as they are.
  zip_set_file_compression(za, static_cast<zip_uint64_t>(at), ZIP_CM_STORE, 0);
  ASSERT_EQ(zip_close(za), 0);
}

// Returns the little-endian number of width bytes at at.
uint32_t numberIn(const std::string& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

void putNumber(std::string& bytes, size_t at, size_t width, uint32_t value) {
  for (size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Returns the archive zip, which has no comment, with the central record of name given twice:
// two entries whose bytes are the same, each consistent with its local header.
std::string sameEntryTwice(std::string zip, const std::string& name) {
  const size_t record = zip.rfind(name) - 46;
  const size_t length = 46 + numberIn(zip, record + 28, 2) + numberIn(zip, record + 30, 2) +
                        numberIn(zip, record + 32, 2);
  zip.insert(record, zip.substr(record, length));
  const size_t end = zip.size() - 22;
  putNumber(zip, end + 8, 2, numberIn(zip, end + 8, 2) + 1);
  putNumber(zip, end + 10, 2, numberIn(zip, end + 10, 2) + 1);
  putNumber(zip, end + 12, 4, numberIn(zip, end + 12, 4) + static_cast<uint32_t>(length));
  return zip;
}

// Returns the message and errno loadTemplate fails with; fails the test when it loads.
std::pair<std::string, int> refusal(const fs::path& path) {
  try {
    loadTemplate(path);
    // ADD_FAILURE does not stop the test, so an empty message and 0 are returned and the caller's
    // remaining cases still run.
    ADD_FAILURE() << path << " loaded";
    return {};
  } catch (const RunError& e) {
    // The kind is the same for a file that cannot be opened and for a damaged one; only the
    // message and the code tell them apart.
    EXPECT_EQ(e.kind(), "FileCopyError");
    return {e.what(), e.code()};
  }
}

TEST(TemplateJar, LoadsEveryEntryAndTheSuitesIdentity) {
  TestFolder folder;
  writeTemplate("Fobrent.jar");
  TemplateJar jar = loadTemplate("Fobrent.jar");
  EXPECT_EQ(jar.bytes, readBytes("Fobrent.jar")) << "the file whole, for the template's copy";
  // An ASSERT, since the lines below index the entries. Their order is the archive's own, with the
  // manifest first.
  ASSERT_EQ(jar.entries.size(), 3u);
  EXPECT_EQ(jar.entries[0].name, "META-INF/MANIFEST.MF");
  EXPECT_EQ(jar.entries[1].name, "Fobrent.class");
  EXPECT_EQ(jar.entries[2].name, "Fobrent.png");
  EXPECT_EQ(jar.manifest, kTemplateManifest);
  EXPECT_EQ(jar.identity.midlet, "Fobrent, Fobrent.png, Fobrent");
  EXPECT_EQ(jar.identity.vendor, "Zorq");
  EXPECT_EQ(jar.identity.version, "2.1");
}

TEST(TemplateJar, IdentityIsTheManifestsOwn) {
  TestFolder folder;
  // In the folded MIDlet-1 the first space of the second line marks the continuation and the
  // second belongs to the value, which gives "/i con.png". The blank line ends the main section,
  // so the vendor under "Name: x" does not count.
  writeTemplate("Fobrent.jar",
                "Manifest-Version: 1.0\r\nmidlet-version:  3.0.7 \r\nMIDlet-Vendor: Someone "
                "Else\r\nMIDlet-1: Reader, /i\r\n  con.png, app.Reader\r\n\r\nName: x\r\n"
                "MIDlet-Vendor: not the main section\r\n\r\n");
  SuiteIdentity identity = loadTemplate("Fobrent.jar").identity;
  EXPECT_EQ(identity.midlet, "Reader, /i con.png, app.Reader") << "a folded line joined";
  EXPECT_EQ(identity.vendor, "Someone Else");
  EXPECT_EQ(identity.version, "3.0.7") << "trimmed, the key in any case";
}

TEST(TemplateJar, MissingOrUnreadableTemplateIsRefused) {
  TestFolder folder;
  const fs::path here = folder.path();
  fs::create_directory("folder.jar");
  ASSERT_EQ(::mkfifo("fifo.jar", 0600), 0);
  const struct {
    const char* name;
    std::string message;
    int code;
  } cases[] = {
      {"gone.jar",
       "Не удалось открыть шаблон «" + (here / "gone.jar").string() +
           "»: Нет такого файла или каталога",
       ENOENT},
      {"folder.jar",
       "Не удалось открыть шаблон «" + (here / "folder.jar").string() + "»: Это каталог", EISDIR},
      {"fifo.jar",
       "Не удалось открыть шаблон «" + (here / "fifo.jar").string() + "»: Недопустимый аргумент",
       EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(c.name), std::make_pair(c.message, c.code));
  }
}

TEST(TemplateJar, DamagedTemplateIsRefused) {
  TestFolder folder;
  const std::string prefix =
      "Шаблон «" + (folder.path() / "Fobrent.jar").string() + "» повреждён: ";
  const std::string klass = sampleBytes(3000);
  writeStoredTemplate("stored.jar", klass);
  const std::string stored = readBytes("stored.jar");
  const size_t classAt = stored.find(klass.substr(0, 64));
  ASSERT_NE(classAt, std::string::npos);
  writeTemplate("deflated.jar");
  const std::string deflated = readBytes("deflated.jar");

  // Returns bytes with 16 of them changed from at, the length kept.
  const auto changed = [](std::string bytes, size_t at) {
    for (size_t i = at; i < at + 16; ++i) bytes[i] = static_cast<char>(~bytes[i]);
    return bytes;
  };
  const struct {
    const char* what;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"no archive", "this is not an archive at all", "Not a zip archive"},
      {"cut off", stored.substr(0, stored.size() / 2), "Not a zip archive"},
      {"16 bytes changed inside a stored class", changed(stored, classAt + 1000),
       "Fobrent.class: CRC error"},
      {"a stored class zeroed",
       stored.substr(0, classAt) + std::string(klass.size(), '\0') +
           stored.substr(classAt + klass.size()),
       "Fobrent.class: CRC error"},
      {"the central directory's name changed",
       [&] {
         std::string bytes = stored;
         bytes.replace(bytes.rfind("Fobrent.class"), 7, "Fobrant");
         return bytes;
       }(),
       "Zip archive inconsistent"},
      {"two records naming the same bytes", sameEntryTwice(stored, "Fobrent.class"),
       "Zip archive inconsistent"},
      {"no manifest",
       [&] {
         std::string bytes = deflated;
         for (size_t at = bytes.find(kManifestEntry); at != std::string::npos;
              at = bytes.find(kManifestEntry, at + 1))
           bytes[at] = 'm';
         return bytes;
       }(),
       "нет META-INF/MANIFEST.MF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes("Fobrent.jar", c.bytes);
    EXPECT_EQ(refusal("Fobrent.jar"), std::make_pair(prefix + c.reason, 0));
  }
}

TEST(TemplateJar, ManifestWithoutTheSuitesIdentityIsRefused) {
  TestFolder folder;
  const std::string prefix =
      "Шаблон «" + (folder.path() / "Fobrent.jar").string() + "» повреждён: ";
  // Each manifest lacks one key of the main section. An empty value counts as absent, and so does
  // a MIDlet-Version that comes after the blank line.
  const std::pair<const char*, const char*> cases[] = {
      {"MIDlet-Vendor: Zorq\r\nMIDlet-Version: 2.1\r\n\r\n", "MIDlet-1"},
      {"MIDlet-1: F, F.png, F\r\nMIDlet-Version: 2.1\r\n\r\n", "MIDlet-Vendor"},
      {"MIDlet-1: F, F.png, F\r\nMIDlet-Vendor: Zorq\r\nMIDlet-Version:\r\n\r\n", "MIDlet-Version"},
      {"MIDlet-1: F, F.png, F\r\nMIDlet-Vendor: Zorq\r\n\r\nMIDlet-Version: 2.1\r\n\r\n",
       "MIDlet-Version"},
  };
  for (const auto& [manifest, missing] : cases) {
    SCOPED_TRACE(missing);
    writeTemplate("Fobrent.jar", manifest);
    EXPECT_EQ(refusal("Fobrent.jar"),
              std::make_pair(prefix + "в META-INF/MANIFEST.MF нет " + missing, 0));
  }
}

// Any 16 bytes changed anywhere: the template is refused, or what it gives is what it held.
TEST(TemplateJar, NoChangeAnywhereGivesOtherEntries) {
  TestFolder folder;
  writeStoredTemplate("Fobrent.jar", sampleBytes(2000));
  const std::string original = readBytes("Fobrent.jar");
  const TemplateJar good = loadTemplate("Fobrent.jar");
  int refused = 0;
  // A step of 7 with a width of 16 makes the windows overlap, so damage also falls across the
  // borders of neighbouring fields.
  for (size_t at = 0; at + 16 <= original.size(); at += 7) {
    std::string bytes = original;
    // XOR with a value other than zero changes each byte of the window.
    for (size_t i = at; i < at + 16; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    writeBytes("Fobrent.jar", bytes);
    try {
      TemplateJar jar = loadTemplate("Fobrent.jar");
      // Stops the test before the loop could index past the end of the shorter list.
      ASSERT_EQ(jar.entries.size(), good.entries.size()) << "at " << at;
      for (size_t e = 0; e < jar.entries.size(); ++e) {
        EXPECT_EQ(jar.entries[e].name, good.entries[e].name) << "at " << at;
        EXPECT_EQ(jar.entries[e].info.crc, good.entries[e].info.crc) << "at " << at;
        EXPECT_EQ(jar.entries[e].info.method, good.entries[e].info.method) << "at " << at;
        EXPECT_TRUE(jar.entries[e].data == good.entries[e].data) << "at " << at;
      }
      EXPECT_EQ(jar.manifest, good.manifest) << "at " << at;
    } catch (const RunError& e) {
      // A refusal is a right outcome at any position. An exception of another type is not caught
      // here and fails the test.
      ++refused;
    }
  }
  // Without this the test would also pass if the changes never reached anything the loader checks.
  EXPECT_GT(refused, 0);
}

}  // namespace
