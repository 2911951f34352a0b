// Pages nested one construct deep, drawn and searched by `scryva-tool`: each draws the pixels
// of its flat twin (the same page without the depth), with no warning, and `search` finds the
// word after the deep part. The tool draws on the main task, which once never handed deep
// work on: whole-page clips stopped at the end of the thread's stack. Its search runs on a
// worker, whose deep work once ran out of the workers' stack slots ("out of memory"). Forms
// once stopped silently at 32 levels.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scryva_build_paths.h"
#include "tests/support/deep_content_pages.h"
#include "tests/support/external_tools.h"
#include "tests/support/render_score.h"

namespace scryva::testing {
namespace {

struct DeepToolCase {
  DeepKind kind;
  int depth;
};

// 2,000 clips and q, and clips beyond what the thread's own stack holds; 600 forms, far past
// the 32 that were drawn (reading the text of thousands of nested forms is slow under the
// cache budget, a cost of its own).
const DeepToolCase kDeepToolCases[] = {{DeepKind::kClips, 2'000},
                                       {DeepKind::kStates, 2'000},
                                       {DeepKind::kForms, 600},
                                       {DeepKind::kClips, 10'000}};

std::string WriteScratch(const ScratchDirectory& scratch, const std::string& name,
                         const std::string& bytes) {
  const std::string path = scratch.File(name);
  FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  return path;
}

TEST(DeepContentTool, DeepPagesDrawAsTheirFlatTwinsAndAreSearched) {
  ScratchDirectory scratch;
  for (const DeepToolCase& c : kDeepToolCases) {
    const std::string name = std::string(DeepKindName(c.kind)) + "-" + std::to_string(c.depth);
    SCOPED_TRACE(name);
    const std::string deep =
        WriteScratch(scratch, name + ".pdf", WriteDeepContentDocument(c.kind, c.depth, false));
    const std::string flat =
        WriteScratch(scratch, name + "-flat.pdf", WriteDeepContentDocument(c.kind, c.depth, true));
    std::string deep_output;
    const std::optional<RgbImage> deep_picture =
        RenderWithTool(SCRYVA_TOOL_PATH, deep, scratch.File(name + ".png"), 36, &deep_output);
    const std::optional<RgbImage> flat_picture =
        RenderWithTool(SCRYVA_TOOL_PATH, flat, scratch.File(name + "-flat.png"), 36);
    ASSERT_TRUE(deep_picture) << deep_output;
    ASSERT_TRUE(flat_picture);
    EXPECT_EQ(deep_output.find("warning:"), std::string::npos) << deep_output;
    EXPECT_TRUE(deep_picture->pixels == flat_picture->pixels)
        << "the deep page is not drawn as its flat twin";
    const CommandResult found = RunCommand(ShellQuote(SCRYVA_TOOL_PATH) + " search " +
                                           ShellQuote(deep) + " needle 2>&1");
    EXPECT_EQ(found.exit_code, 0) << found.output;
    EXPECT_NE(found.output.find("matches: 1\n"), std::string::npos) << found.output;
  }
}

// A form that draws itself is drawn once and left out where it recurs, and the tool says so.
TEST(DeepContentTool, AFormThatDrawsItselfIsLeftOutWithAWarning) {
  ScratchDirectory scratch;
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources "
                      "<< /XObject << /X 4 0 R >> >> /Contents 5 0 R >>");
  writer.AddStream(4, "<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources "
                      "<< /XObject << /X 4 0 R >> >> >>",
                   "0 0 1 rg 10 10 50 50 re f /X Do\n");
  writer.AddStream(5, "<< >>", "/X Do\n");
  writer.SetTrailer("/Root 1 0 R");
  const std::string pdf = WriteScratch(scratch, "itself.pdf", writer.Finish());
  std::string output;
  const std::optional<RgbImage> picture =
      RenderWithTool(SCRYVA_TOOL_PATH, pdf, scratch.File("itself.png"), 72, &output);
  ASSERT_TRUE(picture) << output;
  EXPECT_NE(output.find("warning: forms not drawn where they draw themselves again"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("drawing stopped"), std::string::npos) << output;
  // The square of its first run is there (user 35, 35: picture row 165).
  const size_t at = (static_cast<size_t>(165) * static_cast<size_t>(picture->width) + 35) * 3;
  EXPECT_EQ(picture->pixels[at + 2], 255);
  EXPECT_EQ(picture->pixels[at], 0);
}

}  // namespace
}  // namespace scryva::testing
