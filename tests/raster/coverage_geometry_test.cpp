// Coverage that must not depend on how a shape reaches the grid: pre-transformed or under a
// matrix, in one extent or in pieces, inside a small clip or a large one, however far the
// shape reaches beyond the clip.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/coverage_source.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/coverage_raster.h"
#include "tests/support/path_builder.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::DrainCoverage;
using testing::PathBuilder;
using testing::ToFixed;

class CoverageGeometryTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  std::vector<uint8_t> Draw(const PackedPath& path, const IntRect& extent, const IntRect& area,
                            const FixedMatrix& m = kIdentityMatrix, bool even_odd = false) {
    ArenaCheckpoint checkpoint(arena());
    CoverageSource* source = CreatePathCoverage(ctx(), MakePaintExtent(extent), path.begin(),
                                                path.end(), m, nullptr, even_odd, kGridPath);
    return DrainCoverage(*source, area);
  }

  testing::TestEngine engine;
};

// The pixels of `inner` cut out of a raster over `outer`.
std::vector<uint8_t> Crop(const std::vector<uint8_t>& pixels, const IntRect& outer,
                          const IntRect& inner) {
  std::vector<uint8_t> out;
  for (int32_t y = inner.y0; y < inner.y1; ++y) {
    for (int32_t x = inner.x0; x < inner.x1; ++x) {
      out.push_back(pixels[static_cast<size_t>(y - outer.y0) * (outer.x1 - outer.x0) +
                           (x - outer.x0)]);
    }
  }
  return out;
}

size_t CountNonZero(const std::vector<uint8_t>& pixels) {
  size_t n = 0;
  for (uint8_t v : pixels) n += v != 0;
  return n;
}

TEST_F(CoverageGeometryTest, WideRectangleEqualsItsPiecesAndItsTransformedUnitSquare) {
  // 20,000 x 300 pixels: wider than one grid reaches.
  PackedPath path(arena(), 10);
  PathBuilder(path).Rect(0.5, 0.25, 20000.5, 300.25);
  const IntRect area{0, 0, 20001, 301};
  const std::vector<uint8_t> whole = Draw(path, area, area);
  PackedPath unit(arena(), 10);
  PathBuilder(unit).Rect(0, 0, 1, 1);
  const FixedMatrix stretch{20000 * kFixedOne, 0, 0, 300 * kFixedOne, kFixedHalf, kFixedOne / 4};
  EXPECT_TRUE(Draw(unit, area, area, stretch) == whole);
  for (int32_t x0 = 0; x0 < 20001; x0 += 4567) {
    const IntRect piece{x0, 0, std::min(x0 + 4567, 20001), 301};
    EXPECT_TRUE(Draw(path, piece, piece) == Crop(whole, area, piece)) << x0;
  }
  // Inside full, the half-covered first and last columns, the quarter rows.
  EXPECT_EQ(whole[150 * 20001 + 12345], 255);
  EXPECT_EQ(whole[150 * 20001 + 0], 128);
  EXPECT_EQ(whole[150 * 20001 + 20000], 192);
  EXPECT_EQ(whole[0 * 20001 + 12345], 192);
  EXPECT_EQ(whole[300 * 20001 + 12345], 128);
}

TEST_F(CoverageGeometryTest, TriangleAtTenThousandPixelsPerUnitEqualsItsTransformedPoints) {
  PackedPath unit(arena(), 10);
  PathBuilder(unit).Move(0, 0).Line(1, 0).Line(0, 1).Close();
  // The hypotenuse crosses the extent's centre.
  const FixedMatrix zoom{10000 * kFixedOne, 0, 0, 10000 * kFixedOne, -4990 * kFixedOne,
                         -4990 * kFixedOne};
  PackedPath device(arena(), 10);
  PathBuilder(device).Move(-4990, -4990).Line(5010, -4990).Line(-4990, 5010).Close();
  const IntRect extent{0, 0, 20, 20};
  const std::vector<uint8_t> zoomed = Draw(unit, extent, extent, zoom);
  EXPECT_TRUE(zoomed == Draw(device, extent, extent));
  EXPECT_EQ(zoomed[0], 255);
  EXPECT_EQ(zoomed[19 * 20 + 19], 0);
  EXPECT_GT(CountNonZero(zoomed), 180u);
}

TEST_F(CoverageGeometryTest, ExtremeMatricesStillCoverWhatTheyShould) {
  PackedPath square(arena(), 10);
  PathBuilder(square).Rect(-1000, -1000, 1000, 1000);
  // 30,000 pixels per unit: the square reaches 3e7 pixels beyond the extent on every side.
  const FixedMatrix huge{30000 * kFixedOne, 0, 0, 30000 * kFixedOne, 0, 0};
  const IntRect extent{-50, -50, 50, 50};
  EXPECT_EQ(Draw(square, extent, extent, huge), std::vector<uint8_t>(100 * 100, 255));
  // Rotated and skewed as well.
  const FixedMatrix skewed{20000 * kFixedOne, 9000 * kFixedOne, -7000 * kFixedOne,
                           25000 * kFixedOne, 0, 0};
  EXPECT_EQ(Draw(square, extent, extent, skewed), std::vector<uint8_t>(100 * 100, 255));
}

TEST_F(CoverageGeometryTest, HugeExtentsAreTiledWhereTheRunsGo) {
  PackedPath square(arena(), 10);
  PathBuilder(square).Rect(-30000, -1, 30000, 1);
  // The square spans 1.8e9 pixels; the extent 2e9 columns.
  const FixedMatrix huge{30000 * kFixedOne, 0, 0, 4 * kFixedOne, 0, 0};
  const IntRect extent{-1000000000, 0, 1000000000, 4};
  ArenaCheckpoint checkpoint(arena());
  CoverageSource* source = CreatePathCoverage(ctx(), MakePaintExtent(extent), square.begin(),
                                              square.end(), huge, nullptr, false);
  for (const int32_t x0 : {-899999990, -5, 123456789, 899999950}) {
    EXPECT_EQ(DrainCoverage(*source, {x0, 0, x0 + 40, 4}), std::vector<uint8_t>(160, 255)) << x0;
  }
  // Beyond the square's ends nothing is covered.
  EXPECT_EQ(CountNonZero(DrainCoverage(*source, {900000000, 0, 900000040, 4})), 0u);
}

TEST_F(CoverageGeometryTest, PathMayBeReusedOnceTheSourceExists) {
  // Tiles of a wide source are built when runs reach them: by then the path holds another
  // shape.
  PackedPath path(ctx(), 10);
  PathBuilder(path).Rect(0.5, 0.5, 19999.5, 3.5);
  const IntRect area{0, 0, 20000, 4};
  ArenaCheckpoint checkpoint(arena());
  CoverageSource* source = CreatePathCoverage(ctx(), MakePaintExtent(area), path.begin(),
                                              path.end(), kIdentityMatrix, nullptr, false);
  path.Clear();
  PathBuilder(path).Rect(100, 0, 200, 4);
  const std::vector<uint8_t> pixels = DrainCoverage(*source, {15000, 1, 15010, 3});
  EXPECT_EQ(pixels, std::vector<uint8_t>(20, 255));
}

TEST_F(CoverageGeometryTest, NearlyFlatEdgesAcrossAGridRowKeepTheirSlope) {
  // The bottom edge falls 1/128 pixel over 300 pixels and crosses a grid row boundary: its
  // slope, 38,400 grid units per unit of height, does not fit 16.16, and an edge taken as
  // vertical there would lose the bottom grid row of pixel row 4.
  PackedPath path(arena(), 10);
  PathBuilder(path).Move(0, 2).Line(300, 2).Line(300, 5).Line(0, 4.9921875).Close();
  const IntRect extent{0, 0, 300, 6};
  const std::vector<uint8_t> pixels = Draw(path, extent, extent);
  for (int32_t x = 0; x < 300; ++x) {
    ASSERT_EQ(pixels[4 * 300 + x], 255) << x;
    ASSERT_EQ(pixels[5 * 300 + x], 0) << x;
  }
}

struct ClipCase {
  const char* name;
  double degrees;
};

// A star crossing the clip's corner: the clip sees exactly the pixels of a larger rendering,
// whatever the rotation that carries the star there.
TEST_F(CoverageGeometryTest, ClippedPiecesKeepTheWindingInsideTheClip) {
  const ClipCase cases[] = {{"upright", 0}, {"quarter turn", 90}, {"30 degrees", 30},
                            {"-75 degrees", -75}};
  for (const ClipCase& c : cases) {
    PackedPath star(arena(), 10);
    PathBuilder builder(star);
    for (int k = 0; k < 5; ++k) {
      const double angle = k * 4 * M_PI / 5;
      const double x = 30 * std::sin(angle);
      const double y = -30 * std::cos(angle);
      if (k == 0) {
        builder.Move(x, y);
      } else {
        builder.Line(x, y);
      }
    }
    builder.Close();
    const double r = c.degrees * M_PI / 180;
    const FixedMatrix m{ToFixed(std::cos(r)), ToFixed(std::sin(r)), ToFixed(-std::sin(r)),
                        ToFixed(std::cos(r)), 40 * kFixedOne, 40 * kFixedOne};
    const IntRect big{0, 0, 80, 80};
    for (bool even_odd : {false, true}) {
      const std::vector<uint8_t> whole = Draw(star, big, big, m, even_odd);
      for (const IntRect clip : {IntRect{40, 40, 60, 60}, IntRect{10, 25, 35, 45},
                                 IntRect{38, 5, 42, 75}}) {
        EXPECT_TRUE(Draw(star, clip, clip, m, even_odd) == Crop(whole, big, clip))
            << c.name << " even-odd " << even_odd << " clip " << clip.x0 << "," << clip.y0;
      }
    }
  }
}

TEST_F(CoverageGeometryTest, ImageRectangleCornersSaturateInsteadOfWrapping) {
  const IntRect extent{32700, 0, 32767, 4};
  ArenaCheckpoint checkpoint(arena());
  CoverageSource* source =
      CreateRectCoverage(ctx(), MakePaintExtent(extent), -40000, 0, 40000, 4, kIdentityMatrix);
  EXPECT_EQ(DrainCoverage(*source, extent), std::vector<uint8_t>(67 * 4, 255));
  CoverageSource* left =
      CreateRectCoverage(ctx(), MakePaintExtent({-32767, 0, -32700, 4}), -40000, 0, 40000, 4,
                         kIdentityMatrix);
  EXPECT_EQ(DrainCoverage(*left, {-32767, 0, -32700, 4}), std::vector<uint8_t>(67 * 4, 255));
}

TEST_F(CoverageGeometryTest, FlattenedCurvesChargeTheWorkBudget) {
  PackedPath curved(arena(), 10);
  PathBuilder(curved).Move(0, 0).Curve(0, 200, 200, 200, 200, 0).Close();
  PackedPath straight(arena(), 10);
  PathBuilder(straight).Move(0, 0).Line(200, 0).Close();
  const auto spent = [&](const PackedPath& path) {
    ArenaCheckpoint checkpoint(arena());
    const int32_t before = ctx().Scheduler().WorkBudget();
    CreatePathCoverage(ctx(), MakePaintExtent({0, 0, 200, 200}), path.begin(), path.end(),
                       kIdentityMatrix, nullptr, false);
    return before - ctx().Scheduler().WorkBudget();
  };
  // Dozens of chords at 500 units each.
  EXPECT_GT(spent(curved) - spent(straight), 30 * 500);
}

}  // namespace
}  // namespace scryva
