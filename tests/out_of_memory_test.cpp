#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "document_fixtures.h"
#include "documents/zip_members.h"
#include "fs/run_error.h"
#include "fs/safe_file.h"
#include "test_folder.h"

namespace {

// A member whose bytes run out of memory once some are read, as a large one would.
class HungryMember : public ByteSource {
 public:
  explicit HungryMember(std::unique_ptr<ByteSource> real) : real_(std::move(real)) {}
  size_t read(char* out, size_t size) override {
    if (served_ > 0) throw std::bad_alloc();
    served_ = real_->read(out, std::min<size_t>(size, 100));
    return served_;
  }

 private:
  std::unique_ptr<ByteSource> real_;
  size_t served_ = 0;
};

class HungryZip : public ZipMembers {
 public:
  using ZipMembers::ZipMembers;
  std::unique_ptr<ByteSource> open(const std::string& name) override {
    return std::make_unique<HungryMember>(ZipMembers::open(name));
  }
};

// Memory run out is said as such, whether the program's own or libxml2's, and never as a
// damaged document. The FB2 is read whole, as a stream: libxml2 caps a text node that comes
// in pieces, and tells that as memory run out.
TEST(OutOfMemory, IsSaidAsSuch) {
  struct Case {
    const char* label;
    DocumentFormat format;
    std::vector<ZipEntry> entries;  // a zip document whose members run out of memory
    std::string fb2;                // else an FB2
    std::string reason;
  };
  const Case cases[] = {
      {"DOCX",
       DocumentFormat::kDocx,
       docxBook(),
       {},
       "(DOCX): не хватило памяти, чтобы прочитать документ"},
      {"ODT",
       DocumentFormat::kOdt,
       odtBook(),
       {},
       "(ODT): не хватило памяти, чтобы прочитать документ"},
      {"libxml2's",
       DocumentFormat::kFb2,
       {},
       "<FictionBook><body><p>" + std::string(10'000'001, 'x') + "</p></body></FictionBook>",
       "(FB2): не хватило памяти, чтобы прочитать документ: xmlSAX2Characters: huge text node"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    TestFolder folder;
    if (test.entries.empty()) {
      writeBytes("book", test.fb2);
    } else {
      writeZip("book", test.entries);
    }
    const InFile source("book");
    RecognisedFormat recognised{test.format, nullptr};
    if (!test.entries.empty())
      recognised.zip = std::make_unique<HungryZip>(source, DocumentLimits{});
    EXPECT_EQ(runErrorText([&] {
                documentText(source, recognised, {}, {0, kPieceBytes});
              }),
              "DocumentError: Не удалось прочитать документ «" + (folder.path() / "book").string() +
                  "» " + test.reason);
  }
}

}  // namespace
