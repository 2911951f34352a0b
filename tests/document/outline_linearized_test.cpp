// In a linearized file the outline task asks the data source for the outline's byte ranges
// (after the hint tables that locate them) before it reads the outline.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/objects/linearization_hints.h"
#include "tests/document/outline_fixture.h"
#include "tests/support/engine_scope.h"
#include "tests/support/external_tools.h"
#include "tests/support/recording_data_source.h"

namespace scryva {
namespace {

using testing::DescribeRanges;
using testing::ShellQuote;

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
    // Each request is recorded with the number of bookmark entries made by then.
    CountedHandle<testing::RecordingDataSource> source =
        MakeCounted<testing::RecordingDataSource>(ctx, ctx, bytes);
    source->note = [&tree] { return " with " + std::to_string(tree.EntryCount()) + " entries"; };
    PdfDocument document(ctx, source);
    ASSERT_TRUE(document.IsLinearized());
    const testing::OutlineRun run = testing::RunOutlineTask(ctx, document, tree);
    EXPECT_EQ(run.listing, "A\tclosed\nB\tclosed\n");
    EXPECT_EQ(source->requests,
              (std::vector<std::string>{
                  "[0,1024) with 0 entries",  // the opening's header window
                  DescribeRanges(RequestHintRanges(document)) + " with 0 entries",
                  DescribeRanges(OutlineRanges(document)) + " with 0 entries",
              }));
  });
}

}  // namespace
}  // namespace scryva
