#include "raster/rect_fill_painter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/arena.h"
#include "runtime/task.h"
#include "raster/axis_rect_coverage.h"
#include "raster/coverage_source.h"
#include "raster/fill_stage.h"
#include "raster/group_painter.h"
#include "raster/packed_path.h"
#include "tests/support/device_color_doubles.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::DeviceColorSpaceDouble;
using testing::DeviceFamily;

constexpr Fixed kPixel = kFixedOne;
constexpr Fixed kCell = kFixedOne / 4;
constexpr Fixed kStep = kFixedOne / 128;

// A fill drawn by FillPathInto (which takes the rectangle road where it can) is compared,
// byte for byte, with the same fill through the rasteriser's coverage and the stage chain.
class RectFillPainterTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  // Every byte of a painter's buffer, set from a seed (any bytes: the buffer need not be
  // premultiplied for the formulas).
  static void Scramble(GroupPainter& painter, uint32_t seed) {
    std::mt19937 random(seed);
    const IntRect& r = painter.Extent().rect;
    for (int32_t y = r.y0; y < r.y1; ++y) {
      uint8_t* row = PlanePixelAddress(*painter.Buffer().StoredColor(), r.x0, y);
      const int32_t bytes = painter.Layout().bytes_per_pixel * (r.x1 - r.x0);
      for (int32_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(random());
    }
  }

  static std::vector<uint8_t> Bytes(GroupPainter& painter) {
    std::vector<uint8_t> out;
    const IntRect& r = painter.Extent().rect;
    const int32_t bytes = painter.Layout().bytes_per_pixel * (r.x1 - r.x0);
    for (int32_t y = r.y0; y < r.y1; ++y) {
      const PlaneDescriptor* plane = painter.Buffer().StoredColor();
      if (plane == nullptr) plane = painter.Buffer().StoredAlpha();
      const uint8_t* row = PlanePixelAddress(*plane, r.x0, y);
      out.insert(out.end(), row, row + bytes);
    }
    return out;
  }

  PackedPath& Rect(Fixed x0, Fixed y0, Fixed x1, Fixed y1) {
    PackedPath& path = *arena().New<PackedPath>(arena(), 10);
    path.MoveTo(x0, y0);
    path.LineTo(x1, y0);
    path.LineTo(x1, y1);
    path.LineTo(x0, y1);
    path.ClosePath();
    return path;
  }

  // Two painters made by `make` from one seed, one filled each way; their bytes and written
  // rectangles must agree.
  template <class MakePainter>
  void ExpectSameAsPlainFill(MakePainter&& make, PackedPath& path, const uint8_t* colour,
                             Fixed alpha, int32_t mode, const std::string& what) {
    ArenaCheckpoint checkpoint(arena());
    GroupPainter& road = make();
    GroupPainter& plain = make();
    Scramble(road, 5);
    Scramble(plain, 5);
    FillPathInto(ctx(), road, path.begin(), path.end(), kIdentityMatrix, false, colour, alpha,
                 mode);
    PaintSource* coverage = CreatePathCoverage(ctx(), plain.Extent(), path.begin(), path.end(),
                                               kIdentityMatrix, nullptr, false);
    FillCoverageInto(ctx(), plain, *coverage, colour, alpha, mode);
    ASSERT_EQ(Bytes(road), Bytes(plain)) << what;
    EXPECT_EQ(road.Written(), plain.Written()) << what;
  }

  testing::TestEngine engine;
  CountedHandle<DeviceColorSpaceDouble> rgb =
      MakeCounted<DeviceColorSpaceDouble>(engine.Context(), engine.Context(), DeviceFamily::kRgb);
  CountedHandle<DeviceColorSpaceDouble> grey =
      MakeCounted<DeviceColorSpaceDouble>(engine.Context(), engine.Context(), DeviceFamily::kGray);
};

TEST_F(RectFillPainterTest, PageFillsMatchThePlainChainForEveryAlphaEdgeAndWidth) {
  const PaintExtent extent = MakePaintExtent({-2, -1, 24, 7});
  const auto page = [&]() -> GroupPainter& {
    return *CreatePageGroupPainter(ctx(), extent, *rgb);
  };
  const Fixed alphas[] = {0, 1, kFixedOne / 255, kFixedOne / 2, kFixedOne - 1, kFixedOne,
                          2 * kFixedOne};
  const Fixed offsets[] = {0, kStep, kCell, kCell + kStep, kPixel / 2, kPixel - kStep};
  const uint8_t colours[][3] = {{0, 0, 0}, {255, 255, 255}, {200, 17, 90}};
  int n = 0;
  for (const Fixed alpha : alphas) {
    for (const Fixed left : offsets) {
      for (const Fixed right : offsets) {
        for (int32_t width = 1; width <= 17; ++width) {
          const uint8_t* colour = colours[n++ % 3];
          const Fixed x0 = left;
          const Fixed x1 = width * kPixel + right;
          PackedPath& path = Rect(x0, kPixel + right, x1, 4 * kPixel + left);
          ExpectSameAsPlainFill(page, path, colour, alpha, 0,
                                "alpha " + std::to_string(alpha) + " left " +
                                    std::to_string(left) + " right " + std::to_string(right) +
                                    " width " + std::to_string(width));
        }
      }
    }
  }
}

TEST_F(RectFillPainterTest, ClippedThinGroupAndBlendedFillsMatchThePlainChain) {
  const PaintExtent page_extent = MakePaintExtent({0, 0, 20, 10});
  const uint8_t colour[3] = {30, 140, 250};
  struct Case {
    const char* name;
    Fixed x0, y0, x1, y1;
  };
  const Case cases[] = {
      {"whole page and beyond", -5 * kPixel, -5 * kPixel, 40 * kPixel, 40 * kPixel},
      {"over the left and top", -kPixel / 3, -3 * kPixel, 6 * kPixel + kCell, 4 * kPixel},
      {"over the right and bottom", 15 * kPixel + kStep, 6 * kPixel, 30 * kPixel, 11 * kPixel},
      {"inside one cell", kPixel + kStep, kPixel + kStep, kPixel + 3 * kStep, kPixel + kCell},
      {"one cell row", 0, 2 * kPixel + kStep, 19 * kPixel, 2 * kPixel + kCell},
      {"outside", 30 * kPixel, 0, 35 * kPixel, 5 * kPixel},
  };
  struct Painter {
    const char* name;
    std::function<GroupPainter&()> make;
  };
  const std::vector<Painter> painters = {
      {"page",
       [&]() -> GroupPainter& { return *CreatePageGroupPainter(ctx(), page_extent, *rgb); }},
      {"isolated group",
       [&]() -> GroupPainter& {
         GroupPainter* page = CreatePageGroupPainter(ctx(), page_extent, *rgb);
         return *CreateGroupPainter(ctx(), *page, MakePaintExtent({3, 2, 17, 9}), true, 0);
       }},
      {"plain group",
       [&]() -> GroupPainter& {
         GroupPainter* page = CreatePageGroupPainter(ctx(), page_extent, *rgb);
         return *CreateGroupPainter(ctx(), *page, MakePaintExtent({3, 2, 17, 9}), false, 0);
       }},
      {"grey page",
       [&]() -> GroupPainter& { return *CreatePageGroupPainter(ctx(), page_extent, *grey); }},
  };
  for (const Painter& p : painters) {
    for (const Case& c : cases) {
      for (const int32_t mode : {0, 1, 9}) {
        for (const Fixed alpha : {kFixedOne / 3, kFixedOne}) {
          ExpectSameAsPlainFill(p.make, Rect(c.x0, c.y0, c.x1, c.y1), colour, alpha, mode,
                                std::string(p.name) + " " + c.name + " mode " +
                                    std::to_string(mode) + " alpha " + std::to_string(alpha));
        }
      }
    }
  }
}

TEST_F(RectFillPainterTest, PaintersWithoutFourBytePixelsAreLeftToTheChain) {
  ArenaCheckpoint checkpoint(arena());
  GroupPainter* page = CreatePageGroupPainter(ctx(), MakePaintExtent({0, 0, 8, 8}), *grey);
  PackedPath& path = Rect(kPixel, kPixel, 5 * kPixel, 5 * kPixel);
  AxisRectCoverage* rect =
      CreateAxisRectCoverage(ctx(), page->Extent(), path.begin(), path.end(), kIdentityMatrix,
                             kGridFine);
  ASSERT_NE(rect, nullptr);
  const uint8_t paint[4] = {1, 2, 3, 4};
  const std::vector<uint8_t> before = Bytes(*page);
  EXPECT_FALSE(PaintAxisRectInPlace(ctx(), *page, *rect, paint));
  EXPECT_EQ(Bytes(*page), before);
}

}  // namespace
}  // namespace scryva
