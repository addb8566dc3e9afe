#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document_fixtures.h"
#include "documents/zip_members.h"
#include "fs/safe_file.h"
#include "test_folder.h"

namespace {

// Returns the rest of source, read in pieces of up to piece bytes.
std::string readRest(ByteSource& source, size_t piece) {
  std::string bytes, buffer(piece, '\0');
  while (const size_t got = source.read(buffer.data(), buffer.size())) bytes.append(buffer, 0, got);
  return bytes;
}

TEST(ZipStream, GivesTheMembersBytes) {
  TestFolder folder;
  const std::vector<ZipEntry> entries = {{"empty", ""},
                                         {"stored", sampleBytes(70'000), true},
                                         {"deflated", sampleBytes(3 << 20)},
                                         {"zeros", std::string(2 << 20, '0')}};
  writeZip("a.zip", entries);
  const InFile file("a.zip");
  ZipMembers zip(file, {});
  for (const ZipEntry& entry : entries) {
    for (const size_t piece : {size_t{1000}, size_t{1} << 20}) {
      SCOPED_TRACE(entry.name + " in pieces of " + std::to_string(piece));
      const std::unique_ptr<ByteSource> source = zip.open(entry.name);
      EXPECT_TRUE(readRest(*source, piece) == entry.bytes);
      EXPECT_EQ(source->read(nullptr, 0), 0u);
    }
    EXPECT_EQ(zip.size(entry.name), entry.bytes.size());
  }
  EXPECT_EQ(zip.size("missing"), 0u);
}

std::string message(const std::function<void()>& call) {
  try {
    call();
  } catch (const DocumentFault& fault) {
    return fault.what();
  }
  return "(nothing thrown)";
}

// A stream is held to the limits read() is held to, its bytes counted in the total with those
// read whole, whether the directory tells the member's true size or hides it.
TEST(ZipStream, KeepsToTheLimits) {
  const DocumentLimits limits{1 << 20, 2 << 20};
  const std::string member =
      "«a» в архиве распаковывается больше чем в 1 МБ: такой архив не читается";
  const std::string total = "архив распаковывается больше чем в 2 МБ: такой архив не читается";
  auto stream = [](ZipMembers& zip, const std::string& name) { readRest(*zip.open(name), 65536); };
  auto whole = [](ZipMembers& zip, const std::string& name) { zip.read(name); };
  struct Case {
    const char* label;
    size_t first, second;  // the sizes of members a and b
    std::function<void(ZipMembers&)> read;
    std::string message;
  };
  const Case cases[] = {
      {"a member past its limit", 2 << 20, 1, [&](ZipMembers& z) { stream(z, "a"); }, member},
      {"a member just within it", 1 << 20, 1, [&](ZipMembers& z) { stream(z, "a"); },
       "(nothing thrown)"},
      {"a stream past the total of those read whole", 1 << 20, 1 << 20,
       [&](ZipMembers& z) {
         whole(z, "b");
         whole(z, "b");
         stream(z, "a");
       },
       total},
      {"a member read whole past the total of streams", 1 << 20, 1 << 20,
       [&](ZipMembers& z) {
         stream(z, "a");
         stream(z, "a");
         whole(z, "b");
       },
       total},
      {"two streams at once past the total", 1 << 20, 1 << 20,
       [&](ZipMembers& z) {
         const auto a = z.open("a");
         const auto b = z.open("b");
         readRest(*a, 65536);
         whole(z, "a");
         readRest(*b, 65536);
       },
       total},
      {"a missing member", 1, 1, [&](ZipMembers& z) { stream(z, "c"); }, "в архиве нет «c»"},
  };
  for (const bool forged : {false, true}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(test.label) + (forged ? ", its size hidden" : ""));
      TestFolder folder;
      writeZip("a.zip",
               {{"a", std::string(test.first, 'a')}, {"b", std::string(test.second, 'b')}});
      if (forged) forgeFirstSize("a.zip", 100);
      const InFile file("a.zip");
      ZipMembers zip(file, limits);
      EXPECT_EQ(message([&] { test.read(zip); }), test.message);
    }
  }
}

// An archive of more members than a document ever holds is refused as it opens, with nothing
// read; one at the limit is read, each member found by its name.
TEST(ZipStream, KeepsToTheNumberOfMembers) {
  const DocumentLimits limits{1 << 20, 2 << 20, 3};
  struct Case {
    size_t members;
    std::string message;
  };
  const Case cases[] = {
      {3, "(nothing thrown)"},
      {4, "в архиве больше 3 файлов: такой архив не читается"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.members);
    TestFolder folder;
    std::vector<ZipEntry> entries;
    for (size_t i = 0; i < test.members; ++i)
      entries.push_back({"m" + std::to_string(i), std::string(i + 1, 'm')});
    writeZip("a.zip", entries);
    const InFile file("a.zip");
    EXPECT_EQ(message([&] {
                ZipMembers zip(file, limits);
                for (const ZipEntry& entry : entries) {
                  EXPECT_TRUE(zip.has(entry.name));
                  EXPECT_EQ(zip.read(entry.name), entry.bytes);
                }
                EXPECT_FALSE(zip.has("m"));
              }),
              test.message);
  }
}

TEST(ZipStream, RefusesWhatCannotBeRead) {
  TestFolder folder;
  writeZip("a.zip", {{"locked", "тайна", false, true}, {"damaged", std::string(1000, 'd'), true}});
  std::string bytes = readBytes("a.zip");
  bytes[bytes.find(std::string(1000, 'd')) + 500] = 'x';
  writeBytes("a.zip", bytes);
  const InFile file("a.zip");
  ZipMembers zip(file, {});
  EXPECT_EQ(message([&] { zip.open("locked"); }), "«locked» в архиве зашифрован");
  const std::unique_ptr<ByteSource> damaged = zip.open("damaged");
  EXPECT_EQ(message([&] { readRest(*damaged, 100); }), "«damaged» в архиве повреждён");
}

}  // namespace
