// In a linearized file the outline task asks the data source for the outline's byte ranges
// (after the hint tables that locate them) before it reads the outline.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/io/memory_data_source.h"
#include "pdf/objects/linearization_hints.h"
#include "tests/document/outline_fixture.h"
#include "tests/support/engine_scope.h"
#include "tests/support/external_tools.h"

namespace scryva {
namespace {

using testing::ShellQuote;

std::string Describe(const ByteRangeSet& set) {
  std::string text;
  for (auto* node = set.First(); node != nullptr; node = ByteRangeSet::Next(node)) {
    text += "[" + std::to_string(node->start) + "," + std::to_string(node->end) + ")";
  }
  return text;
}

// Records each request with the number of bookmark entries made by then.
class RecordingSource final : public DataSource {
 public:
  RecordingSource(EngineContext& ctx, const std::string& bytes, const OutlineTreeRecorder& tree)
      : inner_(MakeCounted<MemoryDataSource>(ctx, ctx,
                                             reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size())),
        tree_(tree) {}
  BlockHandle GetBlock(uint64_t offset) override { return inner_->GetBlock(offset); }
  uint64_t Length() override { return inner_->Length(); }
  void RequestRanges(const ByteRangeSet& ranges) override {
    requests.push_back(Describe(ranges) + " with " + std::to_string(tree_.EntryCount()) +
                       " entries");
  }
  size_t MemorySize() const override { return sizeof(*this); }

  std::vector<std::string> requests;

 private:
  DataSourceHandle inner_;
  const OutlineTreeRecorder& tree_;
};

TEST(OutlineLinearizedTest, TheOutlineDataIsAskedForFirst) {
  if (!testing::ToolAvailable("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  testing::ScratchDirectory scratch;
  const std::string original = scratch.File("outline.pdf");
  const std::string linearized = scratch.File("linearized.pdf");
  {
    const std::string bytes = testing::WriteOutlineFile({
        {10, "<< /Title (A) /Parent 4 0 R /Next 11 0 R >>"},
        {11, "<< /Title (B) /Parent 4 0 R /Prev 10 0 R >>"},
    }, "<< /Type /Outlines /First 10 0 R /Last 11 0 R /Count 2 >>");
    FILE* out = std::fopen(original.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  const auto result = testing::RunCommand("qpdf --linearize " + ShellQuote(original) + " " +
                                          ShellQuote(linearized) + "; echo $?");
  ASSERT_EQ(result.output, "0\n");
  const std::string bytes = testing::ReadFileBytes(linearized);

  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    OutlineTreeRecorder tree(ctx);
    CountedHandle<RecordingSource> source = MakeCounted<RecordingSource>(ctx, ctx, bytes, tree);
    PdfDocument document(ctx, source);
    ASSERT_TRUE(document.IsLinearized());
    const testing::OutlineRun run = testing::RunOutlineTask(ctx, document, tree);
    EXPECT_EQ(run.listing, "A\tclosed\nB\tclosed\n");
    EXPECT_EQ(source->requests,
              (std::vector<std::string>{
                  Describe(RequestHintRanges(document)) + " with 0 entries",
                  Describe(OutlineRanges(document)) + " with 0 entries",
              }));
  });
}

}  // namespace
}  // namespace scryva
