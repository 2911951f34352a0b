// Tiling patterns filling a 100 x 100 page: the lattice of cells, the BBox, the step's sign,
// the pattern matrix, and the patterns that must not be drawn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/icc/builtin_profiles.h"
#include "content/render/page_renderer.h"
#include "content/render/render_page_content.h"
#include "raster/group_painter.h"
#include "raster/plane_records.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PageSpec;

constexpr int32_t kSize = testing::kRenderedPageSize;
using testing::RenderedPage;
using testing::Rgb;

const Rgb kWhite{255, 255, 255};
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};

// Pattern 5 fills the page; its cell (a 20 x 20 checker of red and blue squares of 10) is
// `cell`, its entries `entries`.
PageSpec TilingPage(const std::string& entries,
                    const std::string& cell = "1 0 0 rg 0 0 10 10 re 10 10 10 10 re f "
                                              "0 0 1 rg 10 0 10 10 re 0 10 10 10 re f",
                    const std::string& before = "") {
  PageSpec spec;
  spec.resources = "<< /Pattern << /P0 5 0 R >> >>";
  spec.streams[5] = {"<< /PatternType 1 /PaintType 1 /TilingType 1 " + entries + " >>", cell};
  spec.content = before + "/Pattern cs /P0 scn 0 0 100 100 re f";
  return spec;
}

class TilingPatternTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

TEST_F(TilingPatternTest, CheckerboardRepeatsWithItsStep) {
  RenderedPage page(ctx(), TilingPage("/BBox [0 0 20 20] /XStep 20 /YStep 20"));
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.notifier.counts[3], 0);
  EXPECT_EQ(page.User(5, 5), kRed);
  EXPECT_EQ(page.User(15, 5), kBlue);
  EXPECT_EQ(page.User(5, 15), kBlue);
  EXPECT_EQ(page.User(15, 15), kRed);
  for (int y = 0; y < 80; y += 3) {
    for (int x = 0; x < 80; x += 3) {
      ASSERT_EQ(page.User(x, y), page.User(x + 20, y)) << x << "," << y;
      ASSERT_EQ(page.User(x, y), page.User(x, y + 20)) << x << "," << y;
    }
  }
}

TEST_F(TilingPatternTest, StepSignAndLargeTranslationsLeaveTheTilingUnchanged) {
  RenderedPage plain(ctx(), TilingPage("/BBox [0 0 20 20] /XStep 20 /YStep 20"));
  ASSERT_FALSE(plain.error);
  const std::string cases[] = {
      "/BBox [0 0 20 20] /XStep -20 /YStep 20",
      "/BBox [0 0 20 20] /XStep 20 /YStep -20",
      "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [1 0 0 1 20000 -4000]",
  };
  for (const std::string& entries : cases) {
    RenderedPage page(ctx(), TilingPage(entries));
    ASSERT_FALSE(page.error) << entries;
    EXPECT_TRUE(page.pixels == plain.pixels) << entries;
  }
}

TEST_F(TilingPatternTest, BBoxSmallerThanTheStepLeavesGaps) {
  RenderedPage page(ctx(), TilingPage("/BBox [0 0 10 10] /XStep 25 /YStep 25",
                                      "1 0 0 rg -5 -5 30 30 re f"));
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.User(5, 5), kRed);
  EXPECT_EQ(page.User(30, 30), kRed);
  EXPECT_EQ(page.User(15, 5), kWhite);
  EXPECT_EQ(page.User(5, 15), kWhite);
  EXPECT_EQ(page.User(20, 20), kWhite);
}

TEST_F(TilingPatternTest, PatternMatrixScalesTheCells) {
  RenderedPage page(ctx(), TilingPage("/BBox [0 0 20 20] /XStep 20 /YStep 20 "
                                      "/Matrix [2 0 0 2 0 0]"));
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.User(15, 15), kRed);
  EXPECT_EQ(page.User(25, 5), kBlue);
  EXPECT_EQ(page.User(45, 45), kRed);
}

TEST_F(TilingPatternTest, MalformedPatternsRaiseCodeTwo) {
  const std::string cases[] = {
      "/PaintType 3 /BBox [0 0 20 20] /XStep 20 /YStep 20",
      "/TilingType 4 /BBox [0 0 20 20] /XStep 20 /YStep 20",
      "/BBox [0 0 20 20] /XStep 0 /YStep 20",
      "/BBox [0 0 20 20] /YStep 20",
      "/BBox [0 0 20] /XStep 20 /YStep 20",
      "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix 4",
  };
  for (const std::string& entries : cases) {
    // A later key of the same name would be ambiguous: the stream dictionary is written anew.
    PageSpec spec = TilingPage(entries);
    spec.streams[5].first = "<< /PatternType 1 " + entries +
                            (entries.find("PaintType") == std::string::npos ? " /PaintType 1" : "") +
                            (entries.find("TilingType") == std::string::npos ? " /TilingType 1" : "") +
                            " >>";
    RenderedPage page(ctx(), spec);
    ASSERT_TRUE(page.error) << entries;
    EXPECT_TRUE(page.error->IsRuntime(kMalformed)) << entries << " " << page.error->code;
  }
}

TEST_F(TilingPatternTest, TinyStepOverThePageEndsWithBoundedWork) {
  RenderedPage page(ctx(), TilingPage("/BBox [0 0 1 1] /XStep 0.01 /YStep 0.01",
                                      "1 0 0 rg 0 0 1 1 re f"));
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(page.AllWhite());
  EXPECT_EQ(page.notifier.counts[3], 1);
}

TEST_F(TilingPatternTest, CellThatUsesItsOwnPatternIsNotDrawnAgain) {
  // The cell fills with its own pattern (its resources name it) and then paints red.
  PageSpec spec = TilingPage("/BBox [0 0 20 20] /XStep 20 /YStep 20 "
                             "/Resources << /Pattern << /P0 5 0 R >> >>",
                             "/Pattern cs /P0 scn 0 0 20 20 re f 1 0 0 rg 0 0 5 5 re f");
  RenderedPage page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.User(2, 2), kRed);
  EXPECT_EQ(page.User(22, 22), kRed);
  EXPECT_EQ(page.User(10, 10), kWhite);
}

}  // namespace
}  // namespace scryva
