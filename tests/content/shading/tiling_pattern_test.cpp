// Tiling patterns filling a 100 x 100 page: the lattice of cells, the BBox, the step's sign,
// the pattern matrix, and the patterns that must not be drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "colour/icc/builtin_profiles.h"
#include "content/render/page_renderer.h"
#include "content/render/render_page_content.h"
#include "content/render/tiling_cell_plan.h"
#include "raster/group_painter.h"
#include "raster/plane_records.h"
#include "raster/repeating_image_source.h"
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

// While it lives, every cell is drawn tile by tile: no raster is small enough.
class TileByTileOnly {
 public:
  TileByTileOnly() : saved_(SetPatternCellChannelLimit(0)) {}
  ~TileByTileOnly() { SetPatternCellChannelLimit(saved_); }
  TileByTileOnly(const TileByTileOnly&) = delete;
  TileByTileOnly& operator=(const TileByTileOnly&) = delete;

 private:
  int64_t saved_;
};

// While it lives, repeated cells are sampled at every pixel and composed by the formulas.
class PlainRepeats {
 public:
  PlainRepeats() : saved_(SetRepeatingImageShortcuts(false)) {}
  ~PlainRepeats() { SetRepeatingImageShortcuts(saved_); }
  PlainRepeats(const PlainRepeats&) = delete;
  PlainRepeats& operator=(const PlainRepeats&) = delete;

 private:
  bool saved_;
};

// How far two renders are apart: the share of pixels of `a` that differ by more than 32 in
// some channel from every pixel of `b` within one pixel of theirs (an edge placed half a
// pixel apart is no difference; a seam, a misplaced or a missing cell is).
double FarShare(const RenderedPage& a, const RenderedPage& b) {
  const auto near = [](const Rgb& p, const Rgb& q) {
    return std::abs(p.r - q.r) <= 32 && std::abs(p.g - q.g) <= 32 && std::abs(p.b - q.b) <= 32;
  };
  int far = 0;
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      bool matched = false;
      for (int32_t dy = -1; dy <= 1 && !matched; ++dy) {
        for (int32_t dx = -1; dx <= 1 && !matched; ++dx) {
          const int32_t qx = std::clamp(x + dx, 0, kSize - 1);
          const int32_t qy = std::clamp(y + dy, 0, kSize - 1);
          matched = near(a.At(x, y), b.At(qx, qy));
        }
      }
      if (!matched) ++far;
    }
  }
  return static_cast<double>(far) / (kSize * kSize);
}

// An uncoloured pattern 5 whose cell paints a 10 x 10 square in red (a colour it must not
// show), filled with the underlying colour `colour` of an RGB Pattern space.
PageSpec UncolouredPage(const std::string& colour, const std::string& space = "/DeviceRGB") {
  PageSpec spec;
  spec.resources = "<< /Pattern << /P0 5 0 R >> /ColorSpace << /PS [/Pattern " + space +
                   "] >> >>";
  spec.streams[5] = {"<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 20 20] "
                     "/XStep 20 /YStep 20 >>",
                     "1 0 0 rg 0 0 10 10 re f"};
  spec.content = "/PS cs " + colour + " /P0 scn 0 0 100 100 re f";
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

// A cell of two colours, one overlapping the other, and a stroke across the cell's edge.
const char kComparedCell[] =
    "1 0 0 rg 2 2 9 9 re f 0 0 1 rg 0 0 m 20 7 l 9 20 l f 0 g 1.5 w 0 10 m 20 12 l S";

TEST_F(TilingPatternTest, PrerenderedCellMatchesTileByTile) {
  const std::string cases[] = {
      // Upright, the cell on whole device pixels.
      "/BBox [0 0 20 20] /XStep 20 /YStep 20",
      // A step that is no whole number of pixels, and a BBox wider than the step: the
      // neighbouring copies reach into each cell.
      "/BBox [0 0 20 20] /XStep 13.3 /YStep 17.7",
      // A BBox smaller than the step: transparent gaps between the cells.
      "/BBox [0 0 10 10] /XStep 25 /YStep 25",
      // Rotated, scaled and moved far off.
      "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [0.8 0.6 -0.6 0.8 9000 -7000]",
      // A negative step.
      "/BBox [0 0 20 20] /XStep -20 /YStep 20 /Matrix [1.5 0 0 1.5 3 4]",
  };
  for (const std::string& entries : cases) {
    RenderedPage prerendered(ctx(), TilingPage(entries, kComparedCell));
    ASSERT_FALSE(prerendered.error) << entries;
    EXPECT_EQ(prerendered.notifier.counts[3], 0) << entries;
    std::optional<RenderedPage> tiles;
    {
      TileByTileOnly tile_by_tile;
      tiles.emplace(ctx(), TilingPage(entries, kComparedCell));
    }
    ASSERT_FALSE(tiles->error) << entries;
    EXPECT_FALSE(prerendered.AllWhite()) << entries;
    // The raster is filtered down from twice the resolution, so edges and the thin stroke
    // may differ by a pixel's antialiasing; a misplaced lattice, a seam or a lost copy
    // differs over a far larger share.
    EXPECT_LT(FarShare(prerendered, *tiles), 0.1) << entries;
    EXPECT_LT(FarShare(*tiles, prerendered), 0.1) << entries;
  }
}

TEST_F(TilingPatternTest, RepeatedCellShortcutsDrawTheBytesOfThePlainPath) {
  // Rows copied along a period, rows kept for the rows that repeat them and opaque cells
  // copied instead of composed, against sampling and composing every pixel.
  const std::string matrices[] = {
      "/BBox [0 0 20 20] /XStep 20 /YStep 20",
      "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [1 0 0 -1 0 0]",
      "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [-1 0 0 1 0.5 0]",
      "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [0.5 0 0 0.5 0 0]",
      "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [2.5 0 0 2.5 0.3 0.7]",
      "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [0.8 0.6 -0.6 0.8 9 -7]",
      "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [0 1 -1 0 0 0]",
      "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [1 0 0.4 1 0 0]",
      "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [1 0.3 0 1 0 0]",
      "/BBox [0 0 20 20] /XStep 13.3 /YStep 17.7",
      "/BBox [0 0 20 20] /XStep 12.5 /YStep 10",
      "/BBox [0 0 10 10] /XStep 25 /YStep 25",
      "/BBox [0 0 20 20] /XStep -20 /YStep -20",
      "/BBox [0 0 20 20] /XStep -13 /YStep 20 /Matrix [1.5 0 0 1.5 3 4]",
      "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [0.05 0 0 0.05 0 0]",
      // Steps larger than the page: the area reads part of one period, or crosses a seam.
      "/BBox [0 0 20 20] /XStep 300 /YStep 250 /Matrix [2 0 0 2 31.7 40.2]",
      "/BBox [0 0 20 20] /XStep 70 /YStep 300 /Matrix [1 0 0 1 -20 10]",
      "/BBox [0 0 20 20] /XStep -300 /YStep 90 /Matrix [0.8 0.6 -0.6 0.8 50 10]",
      "/BBox [0 0 200 200] /XStep 40 /YStep 300 /Matrix [1 0 0 1 -20 10]",
      // The cell starts where the small fill does: the fill reads across the raster's edge.
      "/BBox [0 0 20 20] /XStep 300 /YStep 300 /Matrix [1 0 0 1 41.5 37.2]",
      "/BBox [0 0 20 20] /XStep 300 /YStep 300 /Matrix [1 0 0 -1 41.5 46.7]",
  };
  const std::string cells[] = {
      "1 0 0 rg 0 0 10 10 re 10 10 10 10 re f 0 0 1 rg 10 0 10 10 re 0 10 10 10 re f",
      kComparedCell,
  };
  const std::string fills[] = {
      "/Pattern cs /P0 scn 0 0 100 100 re f",
      "/Pattern cs /P0 scn 3.3 4.6 90 88.2 re f",
      "/G gs /Pattern cs /P0 scn 0 0 100 100 re f",
      "/PS cs 0.2 0.6 0.4 /P1 scn 0 0 100 100 re f",
      "/Pattern cs /P0 scn 41.5 37.2 13 9.5 re f",
  };
  for (const std::string& entries : matrices) {
    for (const std::string& cell : cells) {
      for (const std::string& fill : fills) {
        PageSpec spec;
        spec.resources =
            "<< /Pattern << /P0 5 0 R /P1 6 0 R >> /ExtGState << /G << /ca 0.5 >> >> "
            "/ColorSpace << /PS [/Pattern /DeviceRGB] >> >>";
        spec.streams[5] = {"<< /PatternType 1 /PaintType 1 /TilingType 1 " + entries + " >>",
                           cell};
        spec.streams[6] = {"<< /PatternType 1 /PaintType 2 /TilingType 1 " + entries + " >>",
                           cell};
        spec.content = "0.9 0.8 0.1 rg 0 0 50 100 re f " + fill;
        RenderedPage fast(ctx(), spec);
        ASSERT_FALSE(fast.error) << entries;
        EXPECT_FALSE(fast.AllWhite()) << entries;
        std::optional<RenderedPage> plain;
        {
          PlainRepeats off;
          plain.emplace(ctx(), spec);
        }
        ASSERT_FALSE(plain->error) << entries;
        ASSERT_TRUE(fast.pixels == plain->pixels) << entries << " | " << cell << " | " << fill;
      }
    }
  }
}

TEST_F(TilingPatternTest, UncolouredCellPaintsTheGivenColour) {
  for (const bool tile_by_tile : {false, true}) {
    std::optional<TileByTileOnly> force;
    if (tile_by_tile) force.emplace();
    RenderedPage page(ctx(), UncolouredPage("0 0.5 1"));
    ASSERT_FALSE(page.error);
    EXPECT_EQ(page.notifier.counts[3], 0);
    const Rgb azure{0, 128, 255};
    EXPECT_EQ(page.User(5, 5), azure) << tile_by_tile;
    EXPECT_EQ(page.User(25, 45), azure) << tile_by_tile;
    EXPECT_EQ(page.User(15, 5), kWhite) << tile_by_tile;
    EXPECT_EQ(page.User(5, 15), kWhite) << tile_by_tile;
  }
}

TEST_F(TilingPatternTest, UncolouredCellWithoutAnUnderlyingSpacePaintsNothing) {
  PageSpec spec = UncolouredPage("");
  spec.resources = "<< /Pattern << /P0 5 0 R >> >>";
  spec.content = "/Pattern cs /P0 scn 0 0 100 100 re f";
  RenderedPage page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(page.AllWhite());
}

TEST_F(TilingPatternTest, BBoxOfManyStepsEndsWithBoundedWork) {
  // A pre-rendered cell draws every copy whose BBox reaches into one step: here a million.
  RenderedPage page(ctx(), TilingPage("/BBox [0 0 100 100] /XStep 0.1 /YStep 0.1",
                                      "1 0 0 rg 0 0 1 1 re f"));
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(page.AllWhite());
  EXPECT_EQ(page.notifier.counts[3], 1);
}

TEST_F(TilingPatternTest, TurnedBBoxClipsTheCellExactly) {
  // The cell paints far beyond its BBox; turned by 45 degrees, each BBox is a diamond a
  // quarter of its step square, while its device bounds would cover half of it.
  const std::string entries =
      "/BBox [0 0 20 20] /XStep 40 /YStep 40 /Matrix [0.7071 0.7071 -0.7071 0.7071 50 10]";
  for (const bool tile_by_tile : {false, true}) {
    std::optional<TileByTileOnly> force;
    if (tile_by_tile) force.emplace();
    RenderedPage page(ctx(), TilingPage(entries, "1 0 0 rg -10 -10 60 60 re f"));
    ASSERT_FALSE(page.error);
    int red = 0;
    for (const Rgb& p : page.pixels) red += p.r == 255 && p.g < 128 ? 1 : 0;
    const double share = red / static_cast<double>(page.pixels.size());
    EXPECT_GT(share, 0.2) << tile_by_tile;
    EXPECT_LT(share, 0.3) << tile_by_tile;
  }
}

}  // namespace
}  // namespace scryva
