#include "raster/axis_rect_coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "raster/coverage_source.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

// What a source hands out over a rectangle: per row its runs and, for kind 2, the bytes.
// Runs are asked with limits stepping by `step` (0: to the row's end), so runs are split
// as a stage that stops early would split them.
std::vector<int32_t> Transcript(PaintSource& source, const IntRect& rect, int32_t step) {
  std::vector<int32_t> out;
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    if (y == rect.y0) {
      source.SetRow(y);
    } else {
      source.NextRow();
    }
    for (int32_t x = rect.x0; x < rect.x1;) {
      const int32_t limit = step == 0 ? rect.x1 : std::min(rect.x1, x + step);
      const int32_t end = source.Run(x, limit);
      out.insert(out.end(), {y, x, end, source.run_kind});
      if (source.run_kind == kRunValues) {
        const PlaneCursor& c = *source.entries[kRunValues].shape;
        for (int32_t col = x; col < end; ++col) {
          out.push_back(CursorColumnAddress(c, col)[c.steps->first_offset]);
        }
      }
      x = end;
    }
  }
  return out;
}

class AxisRectCoverageTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  PackedPath& Rect(Fixed x0, Fixed y0, Fixed x1, Fixed y1, bool clockwise = true) {
    PackedPath& path = *arena().New<PackedPath>(arena(), 10);
    path.MoveTo(x0, y0);
    if (clockwise) {
      path.LineTo(x1, y0);
      path.LineTo(x1, y1);
      path.LineTo(x0, y1);
    } else {
      path.LineTo(x0, y1);
      path.LineTo(x1, y1);
      path.LineTo(x1, y0);
    }
    path.ClosePath();
    return path;
  }

  // The road's runs and bytes against the rasteriser's for one path, extent and matrix.
  void ExpectSameAsRasteriser(PackedPath& path, const IntRect& extent, const FixedMatrix& m,
                              const std::string& what) {
    ArenaCheckpoint checkpoint(arena());
    DeviceRect64 device;
    ASSERT_TRUE(PathAsAxisRect(m, path.begin(), path.end(), device)) << what;
    const PaintExtent e = MakePaintExtent(extent);
    for (const int32_t grid : {kGridPath, kGridFine}) {
      for (const int32_t step : {0, 1, 3}) {
        PaintSource* plain = CreatePathCoverage(ctx(), e, path.begin(), path.end(), m, nullptr,
                                                false, grid);
        PaintSource* road = CreateAxisRectCoverage(ctx(), e, path.begin(), path.end(), m, grid);
        ASSERT_NE(road, nullptr) << what;
        ASSERT_EQ(road->bounds, plain->bounds) << what << " grid " << grid;
        const std::vector<int32_t> a = Transcript(*road, extent, step);
        const std::vector<int32_t> b = Transcript(*plain, extent, step);
        const auto first = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        ASSERT_TRUE(a == b) << what << " grid " << grid << " step " << step
                            << ": first difference at " << (first.first - a.begin());
      }
    }
  }

  testing::TestEngine engine;
};

constexpr Fixed kPixel = kFixedOne;
constexpr Fixed kCell = kFixedOne / 4;
constexpr Fixed kStep = kFixedOne / 128;  // what a packed path stores

TEST_F(AxisRectCoverageTest, RecognisesOnlyOneAxisAlignedRectangle) {
  struct Case {
    const char* name;
    std::vector<std::pair<PathPointKind, FixedPoint>> points;
    FixedMatrix matrix;
    bool is_rect;
  };
  const FixedPoint a{0, 0}, b{4 * kPixel, 0}, c{4 * kPixel, 2 * kPixel}, d{0, 2 * kPixel};
  const FixedMatrix turned{0, kFixedOne, -kFixedOne, 0, 10 * kPixel, 0};
  const FixedMatrix sheared{kFixedOne, 0, kFixedOne / 2, kFixedOne, 0, 0};
  const std::vector<Case> cases = {
      {"closed", {{kPointMove, a}, {kPointLine, b}, {kPointLine, c}, {kPointLine, d},
                  {kPointClose, a}}, kIdentityMatrix, true},
      {"open", {{kPointMove, a}, {kPointLine, b}, {kPointLine, c}, {kPointLine, d}},
       kIdentityMatrix, true},
      {"back to start", {{kPointMove, a}, {kPointLine, b}, {kPointLine, c}, {kPointLine, d},
                         {kPointLine, a}, {kPointClose, a}}, kIdentityMatrix, true},
      {"down first", {{kPointMove, a}, {kPointLine, d}, {kPointLine, c}, {kPointLine, b}},
       kIdentityMatrix, true},
      {"turned a quarter", {{kPointMove, a}, {kPointLine, b}, {kPointLine, c}, {kPointLine, d}},
       turned, true},
      {"sheared", {{kPointMove, a}, {kPointLine, b}, {kPointLine, c}, {kPointLine, d}}, sheared,
       false},
      {"bow tie", {{kPointMove, a}, {kPointLine, b}, {kPointLine, d}, {kPointLine, c}},
       kIdentityMatrix, false},
      {"three corners", {{kPointMove, a}, {kPointLine, b}, {kPointLine, c}}, kIdentityMatrix,
       false},
      {"fifth corner", {{kPointMove, a}, {kPointLine, b}, {kPointLine, c}, {kPointLine, d},
                        {kPointLine, b}}, kIdentityMatrix, false},
      {"second subpath", {{kPointMove, a}, {kPointLine, b}, {kPointLine, c}, {kPointLine, d},
                          {kPointClose, a}, {kPointMove, a}}, kIdentityMatrix, false},
      {"no width", {{kPointMove, a}, {kPointLine, a}, {kPointLine, d}, {kPointLine, d}},
       kIdentityMatrix, false},
      {"curve", {{kPointMove, a}, {kPointCurve, b}, {kPointCurve, c}, {kPointCurve, d}},
       kIdentityMatrix, false},
  };
  for (const Case& k : cases) {
    PackedPath path(arena(), 10);
    for (const auto& [kind, p] : k.points) path.AppendPoint(p.x, p.y, kind);
    DeviceRect64 out;
    EXPECT_EQ(PathAsAxisRect(k.matrix, path.begin(), path.end(), out), k.is_rect) << k.name;
  }
}

TEST_F(AxisRectCoverageTest, EdgesOnAndOffPixelAndCellBoundariesMatchTheRasteriser) {
  // Edge offsets inside a pixel: on the pixel, on a cell, just either side of each, between.
  const Fixed offsets[] = {0, kStep, kCell - kStep, kCell, kCell + kStep, kPixel / 2,
                           3 * kCell, kPixel - kStep};
  const IntRect extent{-3, -3, 24, 8};
  for (const Fixed left : offsets) {
    for (const Fixed right : offsets) {
      for (int32_t width = 0; width <= 17; ++width) {
        const Fixed x0 = 2 * kPixel + left;
        const Fixed x1 = 2 * kPixel + width * kPixel + right;
        if (x1 <= x0) continue;
        PackedPath& path = Rect(x0, kPixel + right, x1, 3 * kPixel + left, width % 2 == 0);
        ExpectSameAsRasteriser(path, extent, kIdentityMatrix,
                               "left " + std::to_string(left) + " right " +
                                   std::to_string(right) + " width " + std::to_string(width));
      }
    }
  }
}

TEST_F(AxisRectCoverageTest, ThinAndClippedRectanglesMatchTheRasteriser) {
  struct Case {
    const char* name;
    Fixed x0, y0, x1, y1;
    IntRect extent;
  };
  const std::vector<Case> cases = {
      {"inside one cell", kPixel + kStep, kPixel + kStep, kPixel + 2 * kStep, kPixel + 3 * kStep,
       {0, 0, 4, 4}},
      {"one cell row", 0, kCell + kStep, 9 * kPixel, kCell + 5 * kStep, {0, 0, 10, 3}},
      {"over the whole extent", -50 * kPixel, -50 * kPixel, 50 * kPixel, 50 * kPixel,
       {0, 0, 7, 5}},
      {"over the left and top", -kPixel / 3, -5 * kPixel, 2 * kPixel + kCell, 2 * kPixel,
       {0, 0, 6, 6}},
      {"over the right and bottom", 3 * kPixel + kStep, 2 * kPixel, 9 * kPixel, 9 * kPixel,
       {0, 0, 5, 4}},
      {"ending on the extent's edge", kPixel, kPixel, 5 * kPixel, 4 * kPixel, {0, 0, 5, 4}},
      {"in the margin left", -kPixel + kCell, 0, -kStep, 3 * kPixel, {0, 0, 4, 4}},
      {"in the margin right", 4 * kPixel + kStep, 0, 5 * kPixel - kCell, 3 * kPixel,
       {0, 0, 4, 4}},
      {"in the margin above", 0, -kPixel / 2, 3 * kPixel, -kCell, {0, 0, 4, 4}},
      {"far outside", 100 * kPixel, 100 * kPixel, 110 * kPixel, 110 * kPixel, {0, 0, 4, 4}},
      {"negative page", -7 * kPixel - kStep, -4 * kPixel + kCell, -kPixel / 2, -kStep,
       {-9, -6, 0, 1}},
      {"far coordinates", -30000 * kPixel, 2 * kPixel + 3 * kStep, 30000 * kPixel,
       4 * kPixel, {0, 0, 12, 6}},
  };
  for (const Case& c : cases) {
    ExpectSameAsRasteriser(Rect(c.x0, c.y0, c.x1, c.y1), c.extent, kIdentityMatrix, c.name);
  }
}

TEST_F(AxisRectCoverageTest, RandomRectanglesUnderAxisMatricesMatchTheRasteriser) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> coordinate(-4 * 128, 24 * 128);
  std::uniform_int_distribution<int32_t> scale(kFixedOne / 8, 3 * kFixedOne);
  std::uniform_int_distribution<int32_t> shift(-3 * kFixedOne, 3 * kFixedOne);
  for (int i = 0; i < 400; ++i) {
    Fixed x0 = coordinate(random) * kStep, x1 = coordinate(random) * kStep;
    Fixed y0 = coordinate(random) * kStep, y1 = coordinate(random) * kStep;
    if (x0 == x1 || y0 == y1) continue;
    const Fixed sx = (i % 2 == 0 ? 1 : -1) * scale(random);
    const Fixed sy = (i % 3 == 0 ? -1 : 1) * scale(random);
    FixedMatrix m = i % 4 == 3 ? FixedMatrix{0, sy, sx, 0, shift(random) + 20 * kFixedOne,
                                             shift(random) + 20 * kFixedOne}
                               : FixedMatrix{sx, 0, 0, sy, shift(random) + 20 * kFixedOne,
                                             shift(random) + 20 * kFixedOne};
    ExpectSameAsRasteriser(Rect(x0, y0, x1, y1, i % 5 != 0), {-2, -3, 61, 45}, m,
                           "case " + std::to_string(i));
  }
}

TEST_F(AxisRectCoverageTest, ExtentsBeyondOneTileTakeTheRasteriser) {
  // Past one tile the rasteriser's bounds are its area's: the road stands aside.
  // Tiles are 8,000 pixels on the 4 x 4 grid and 2,000 on the 16 x 16 grid.
  PackedPath& path = Rect(kPixel / 3, kPixel / 3, 9000 * kPixel, 5 * kPixel);
  for (const auto& [grid, beyond] : {std::pair{kGridPath, 9005}, std::pair{kGridFine, 2005}}) {
    EXPECT_EQ(CreateAxisRectCoverage(ctx(), MakePaintExtent({0, 0, beyond, 8}), path.begin(),
                                     path.end(), kIdentityMatrix, grid),
              nullptr)
        << grid;
    EXPECT_NE(CreateAxisRectCoverage(ctx(), MakePaintExtent({0, 0, 100, 8}), path.begin(),
                                     path.end(), kIdentityMatrix, grid),
              nullptr)
        << grid;
  }
}

}  // namespace
}  // namespace scryva
