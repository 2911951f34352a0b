#pragma once
// A document stand-in for tests of stream data: a small PDF in memory whose objects are parsed
// at their offsets on demand, and whose bytes are the source that stream data is read from.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pdf/io/data_source_stream.h"
#include "pdf/objects/object_decryptor.h"
#include "pdf/objects/object_parser.h"
#include "pdf/objects/object_resolver.h"
#include "pdf/objects/pdf_object.h"
#include "tests/pdf/io/split_provider.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {

// Finds every "N G obj" line of the file (the last one of a number wins, as in an updated
// file) and parses the object after it when it is fetched. The file is read in blocks of
// `block` bytes, each a fresh copy, so that reads past a block show under the sanitizers.
class TestDocument final : public ObjectResolver {
 public:
  TestDocument(EngineContext& ctx, std::string bytes, size_t block = 4096)
      : bytes_(std::move(bytes)),
        source_(MakeCounted<SmallBlockSource>(ctx, ctx, ::scryva::testing::Bytes(bytes_), block)) {
    for (size_t line = 0; line < bytes_.size();) {
      size_t at = line;
      const int32_t number = ReadNumber(at);
      const bool space1 = at < bytes_.size() && bytes_[at] == ' ';
      ++at;
      const int32_t generation = space1 ? ReadNumber(at) : -1;
      if (number >= 0 && generation >= 0 && bytes_.compare(at, 5, " obj\n") == 0) {
        objects_[number] = {at + 5, generation};
      }
      const size_t end = bytes_.find('\n', line);
      if (end == std::string::npos) break;
      line = end + 1;
    }
  }
  TestDocument(EngineContext& ctx, TestPdfWriter& writer, size_t block = 4096)
      : TestDocument(ctx, writer.Finish(), block) {}

  PdfObject FetchObject(EngineContext& ctx, const PdfReference& reference) override {
    auto it = objects_.find(reference.number);
    if (it == objects_.end()) return PdfObject(ctx, this);
    CountedHandle<LoadedObject> object = MakeCounted<LoadedObject>(ctx, ctx);
    object->SetGeneration(it->second.second);
    object->SetDecryptor(decryptor);
    DataSourceStream stream(source_, it->second.first);
    ParseObjectBody(*object, stream);
    return PdfObject::FromLoaded(ctx, std::move(object), this);
  }
  DataSourceHandle StreamSource() override { return source_; }

  // Object `number` as the document loads it.
  PdfObject Object(EngineContext& ctx, int32_t number) { return FetchObject(ctx, {number, 0}); }
  const std::string& FileBytes() const { return bytes_; }

  // Given to every object loaded from now on.
  const ObjectDecryptor* decryptor = nullptr;

 private:
  // The decimal number at `at`, which moves past it; -1 when there is none.
  int32_t ReadNumber(size_t& at) const {
    int32_t value = -1;
    while (at < bytes_.size() && bytes_[at] >= '0' && bytes_[at] <= '9' && value < 100000000) {
      value = (value < 0 ? 0 : value * 10) + (bytes_[at++] - '0');
    }
    return value;
  }

  std::string bytes_;
  DataSourceHandle source_;
  std::map<int32_t, std::pair<size_t, int32_t>> objects_;
};

}  // namespace scryva::testing
