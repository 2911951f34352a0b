#pragma once
// A document stand-in for tests of stream data: a small PDF in memory whose objects are parsed
// at their offsets on demand, and whose bytes are the source that stream data is read from.

#include <map>
#include <regex>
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
    static const std::regex header("(^|\n)(\\d+) (\\d+) obj\n");
    for (auto it = std::sregex_iterator(bytes_.begin(), bytes_.end(), header);
         it != std::sregex_iterator(); ++it) {
      const std::smatch& match = *it;
      const size_t body = static_cast<size_t>(match.position(0) + match.length(0));
      objects_[std::stoi(match[2].str())] = {body, std::stoi(match[3].str())};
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
  std::string bytes_;
  DataSourceHandle source_;
  std::map<int32_t, std::pair<size_t, int32_t>> objects_;
};

}  // namespace scryva::testing
