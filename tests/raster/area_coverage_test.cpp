#include "raster/area_coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "raster/area_coverage_rows.h"
#include "raster/coverage_source.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/coverage_raster.h"
#include "tests/support/path_builder.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PathBuilder;

using Polygon = std::vector<std::pair<double, double>>;

// The signed area of `poly` inside the unit pixel (px, py), by clipping it to the pixel's
// four sides: positive for a contour running clockwise in y-down terms.
double AreaInPixel(const Polygon& poly, int px, int py) {
  Polygon p = poly;
  const auto clip = [&](auto inside, auto cross) {
    Polygon out;
    for (size_t i = 0; i < p.size(); ++i) {
      const auto a = p[i];
      const auto b = p[(i + 1) % p.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) out.push_back(cross(a, b));
    }
    p = out;
  };
  const auto at_x = [](double x) {
    return [x](std::pair<double, double> a, std::pair<double, double> b) {
      return std::pair{x, a.second + (x - a.first) * (b.second - a.second) / (b.first - a.first)};
    };
  };
  const auto at_y = [](double y) {
    return [y](std::pair<double, double> a, std::pair<double, double> b) {
      return std::pair{a.first + (y - a.second) * (b.first - a.first) / (b.second - a.second), y};
    };
  };
  clip([&](auto q) { return q.first >= px; }, at_x(px));
  clip([&](auto q) { return q.first <= px + 1; }, at_x(px + 1));
  clip([&](auto q) { return q.second >= py; }, at_y(py));
  clip([&](auto q) { return q.second <= py + 1; }, at_y(py + 1));
  double twice = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto a = p[i];
    const auto b = p[(i + 1) % p.size()];
    twice += a.first * b.second - b.first * a.second;
  }
  return twice / 2;
}

class AreaCoverageTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  // The bytes over `rect` (zero outside the bounds), from the fast or the plain kernel.
  std::vector<uint8_t> Draw(const std::vector<WidePathPoint>& outline, const IntRect& rect,
                            bool even_odd = false, const FixedMatrix& m = kIdentityMatrix,
                            bool plain = false) {
    AreaCoverage area(ctx(), rect, outline, m, even_odd);
    const IntRect b = area.Bounds();
    std::vector<uint8_t> out(static_cast<size_t>(rect.x1 - rect.x0) * (rect.y1 - rect.y0));
    if (RectIsEmpty(b)) return out;
    EXPECT_GE(b.x0, rect.x0);
    EXPECT_GE(b.y0, rect.y0);
    EXPECT_LE(b.x1, rect.x1);
    EXPECT_LE(b.y1, rect.y1);
    std::vector<uint8_t> bytes(static_cast<size_t>(b.x1 - b.x0) * (b.y1 - b.y0));
    area.WriteBytes(bytes.data(), static_cast<size_t>(b.x1 - b.x0), plain);
    for (int32_t y = b.y0; y < b.y1; ++y) {
      for (int32_t x = b.x0; x < b.x1; ++x) {
        out[static_cast<size_t>(y - rect.y0) * (rect.x1 - rect.x0) + (x - rect.x0)] =
            bytes[static_cast<size_t>(y - b.y0) * (b.x1 - b.x0) + (x - b.x0)];
      }
    }
    return out;
  }

  std::vector<WidePathPoint> Outline(const std::vector<Polygon>& polys) {
    PackedPath path(arena(), 16);
    PathBuilder builder(path);
    for (const Polygon& poly : polys) {
      builder.Move(poly[0].first, poly[0].second);
      for (size_t i = 1; i < poly.size(); ++i) builder.Line(poly[i].first, poly[i].second);
      builder.Close();
    }
    return builder.Wide();
  }

  testing::TestEngine engine;
};

// The byte of an exact winding area, as the row kernels round it.
int ExpectedByte(double area) {
  const double a = std::min(std::fabs(area), 1.0);
  return std::min(255, (static_cast<int>(std::lround(a * kAreaFull)) + 256) >> 9);
}

TEST_F(AreaCoverageTest, RectanglesAtFractionalOffsetsCoverTheirExactArea) {
  const IntRect rect{0, 0, 8, 6};
  const struct {
    double x0, y0, x1, y1;
  } cases[] = {
      {1, 1, 5, 4},             // whole pixels
      {1.25, 0.5, 6.75, 3.5},   // quarters and halves
      {0.125, 2.375, 2.0625, 5.9375},
      {3.3, 1.7, 3.6, 2.2},     // inside one pixel: fractions of 1/256 after rounding
      {2.5, 1.25, 2.75, 4.5},   // a stem a quarter pixel wide
  };
  for (const auto& c : cases) {
    const Polygon poly{{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}};
    // What the 24.8 points hold.
    const auto q = [](double v) { return std::round(v * 256) / 256; };
    const Polygon held{{q(c.x0), q(c.y0)}, {q(c.x1), q(c.y0)}, {q(c.x1), q(c.y1)},
                       {q(c.x0), q(c.y1)}};
    const std::vector<uint8_t> got = Draw(Outline({poly}), rect);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(got[y * 8 + x], ExpectedByte(AreaInPixel(held, x, y)))
            << c.x0 << "," << c.y0 << " pixel " << x << "," << y;
      }
    }
  }
}

// Points are held to 1/256 pixel and the height in each pixel is rounded to 1/256: with the
// byte's own rounding, two steps at most.
TEST_F(AreaCoverageTest, SlantedShapesAreWithinTwoStepsOfTheirArea) {
  const IntRect rect{0, 0, 16, 16};
  const struct {
    const char* name;
    std::vector<Polygon> polys;
    bool even_odd;
  } cases[] = {
      {"triangle", {{{1.1, 0.3}, {14.7, 5.9}, {3.2, 15.4}}}, false},
      {"thin sliver", {{{0.5, 0.5}, {15.5, 2.0}, {15.5, 2.3}}}, false},
      // A glyph-like ring: the hole runs the other way (nonzero) ...
      {"ring nonzero",
       {{{2.2, 1.3}, {13.6, 1.9}, {12.8, 14.1}, {1.7, 13.4}},
        {{5.1, 4.6}, {4.4, 10.8}, {9.9, 11.3}, {10.3, 5.2}}},
       false},
      // ... or the same way (even-odd): both leave it empty.
      {"ring even-odd",
       {{{2.2, 1.3}, {13.6, 1.9}, {12.8, 14.1}, {1.7, 13.4}},
        {{5.1, 4.6}, {10.3, 5.2}, {9.9, 11.3}, {4.4, 10.8}}},
       true},
      {"counter-clockwise", {{{1.1, 0.3}, {3.2, 15.4}, {14.7, 5.9}}}, false},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> got = Draw(Outline(c.polys), rect, c.even_odd);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        double area = 0;
        for (size_t i = 0; i < c.polys.size(); ++i) {
          // Even-odd holes are counted with the opposite sign: the ring's area either way.
          const double a = AreaInPixel(c.polys[i], x, y);
          area += (c.even_odd && i > 0) ? -a : a;
        }
        EXPECT_NEAR(got[y * 16 + x], ExpectedByte(area), 2) << c.name << " " << x << "," << y;
      }
    }
  }
}

TEST_F(AreaCoverageTest, OverlapsFollowTheFillRule) {
  // Two squares the same way round overlap in [3, 5) x [1, 3): nonzero fills the overlap,
  // even-odd leaves it empty; the same squares opposite ways cancel under both rules.
  const Polygon a{{1, 1}, {5, 1}, {5, 3}, {1, 3}};
  const Polygon b{{3, 1}, {7, 1}, {7, 3}, {3, 3}};
  const Polygon b_reversed{{3, 1}, {3, 3}, {7, 3}, {7, 1}};
  const IntRect rect{0, 0, 8, 4};
  const std::vector<uint8_t> row_nonzero{0, 255, 255, 255, 255, 255, 255, 0};
  const std::vector<uint8_t> row_even_odd{0, 255, 255, 0, 0, 255, 255, 0};
  const struct {
    Polygon second;
    bool even_odd;
    std::vector<uint8_t> row;
  } cases[] = {
      {b, false, row_nonzero},
      {b, true, row_even_odd},
      {b_reversed, false, row_even_odd},
      {b_reversed, true, row_even_odd},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> got = Draw(Outline({a, c.second}), rect, c.even_odd);
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 8, got.begin() + 16), c.row) << c.even_odd;
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 8), std::vector<uint8_t>(8, 0));
  }
  // Three layers the same way round stay full under nonzero and fold back under even-odd.
  const std::vector<uint8_t> three = Draw(Outline({a, a, a}), rect, false);
  EXPECT_EQ(three[8 + 2], 255);
  EXPECT_EQ(Draw(Outline({a, a, a}), rect, true)[8 + 2], 255);
  EXPECT_EQ(Draw(Outline({a, a}), rect, true)[8 + 2], 0);
}

TEST_F(AreaCoverageTest, PointsFarOutsideTheExtentKeepTheWindingInside) {
  // Rectangles reaching far beyond the extent on every side, and under a matrix whose
  // products leave 32 bits: the pixels inside are full, and nothing is read or written
  // outside.
  const IntRect rect{10, 20, 18, 26};
  const struct {
    std::vector<Polygon> polys;
    FixedMatrix m;
    std::vector<uint8_t> full_row;
  } cases[] = {
      {{{{-30000, -30000}, {30000, -30000}, {30000, 30000}, {-30000, 30000}}},
       kIdentityMatrix,
       std::vector<uint8_t>(8, 255)},
      {{{{-32000, 21}, {14, 21}, {14, 25}, {-32000, 25}}},
       kIdentityMatrix,
       {255, 255, 255, 255, 0, 0, 0, 0}},
      {{{{14, 21}, {32000, 21}, {32000, 25}, {14, 25}}},
       kIdentityMatrix,
       {0, 0, 0, 0, 255, 255, 255, 255}},
      {{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}},
       FixedMatrix{0x7FFFFFFF, 0, 0, 0x7FFFFFFF, 14 * kFixedOne, 23 * kFixedOne},
       std::vector<uint8_t>(8, 255)},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> got = Draw(Outline(c.polys), rect, false, c.m);
    for (int y = 1; y < 5; ++y) {
      EXPECT_EQ(std::vector<uint8_t>(got.begin() + y * 8, got.begin() + y * 8 + 8), c.full_row)
          << y;
    }
  }
}

TEST_F(AreaCoverageTest, DegenerateOutlinesCoverNothing) {
  PackedPath path(arena(), 16);
  const IntRect rect{0, 0, 8, 8};
  std::vector<WidePathPoint> cut = PathBuilder(path).Move(1, 1).Line(6, 1).Line(6, 6).Wide();
  cut.push_back(MakeWidePathPoint(6 * kFixedOne, 6 * kFixedOne, kPointCurve));
  cut.push_back(MakeWidePathPoint(kFixedOne, 6 * kFixedOne, kPointCurve));
  const std::vector<std::vector<WidePathPoint>> cases = {
      {},
      PathBuilder(path).Move(2, 2).Wide(),
      PathBuilder(path).Move(2, 2).Line(6, 2).Line(3, 2).Close().Wide(),  // flat
      PathBuilder(path).Move(2, 2).Line(2, 7).Close().Wide(),             // a line and back
      PathBuilder(path).Line(1, 1).Line(6, 1).Line(6, 6).Wide(),          // no move
      cut,  // a curve cut short
      PathBuilder(path).Move(1, 1).Line(6, 1).Line(6, 6).Close().Move(30, 1).Wide(),
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    AreaCoverage area(ctx(), rect, cases[i], kIdentityMatrix, false);
    std::vector<uint8_t> got = Draw(cases[i], rect);
    const int ink = std::count_if(got.begin(), got.end(), [](uint8_t v) { return v != 0; });
    // The last two draw the triangle before the cut (closed implicitly) and only that.
    if (i >= 5) {
      EXPECT_EQ(got[3 * 8 + 4], 255) << i;
      EXPECT_EQ(got[3 * 8 + 2], 0) << i;
    } else {
      EXPECT_EQ(ink, 0) << i;
    }
  }
  // A singular matrix and an empty extent give empty bounds.
  const std::vector<WidePathPoint> square = Outline({{{1, 1}, {5, 1}, {5, 5}, {1, 5}}});
  EXPECT_TRUE(RectIsEmpty(AreaCoverage(ctx(), rect, square, FixedMatrix{0, 0, 0, 0, 0, 0}, false)
                              .Bounds()));
  EXPECT_TRUE(RectIsEmpty(AreaCoverage(ctx(), IntRect{4, 4, 4, 9}, square, kIdentityMatrix, false)
                              .Bounds()));
  EXPECT_EQ(AreaCoverage(ctx(), rect, square, kIdentityMatrix, false).Bounds(),
            (IntRect{1, 1, 5, 5}));
}

TEST_F(AreaCoverageTest, CirclesCoverTheirAreaAndSitWithinTheCountingWalk) {
  // Circles from four cubics at many sizes and phases: the total ink is the circle's area
  // (the chords lose at most 1/16 pixel along the rim), and each pixel is within the counting
  // walk's reach: that walk counts a cell an edge passes through, up to 1/16 pixel per edge
  // (16 steps) above the area, and a cell whose centre is outside as empty.
  for (const double r : {0.7, 2.3, 5.5, 11.0}) {
    for (const double phase : {0.0, 0.3, 0.55}) {
      PackedPath path(arena(), 16);
      const double k = 0.5523 * r;
      const double cx = 12 + phase, cy = 12 + phase / 2;
      PathBuilder builder(path);
      builder.Move(cx + r, cy)
          .Curve(cx + r, cy + k, cx + k, cy + r, cx, cy + r)
          .Curve(cx - k, cy + r, cx - r, cy + k, cx - r, cy)
          .Curve(cx - r, cy - k, cx - k, cy - r, cx, cy - r)
          .Curve(cx + k, cy - r, cx + r, cy - k, cx + r, cy)
          .Close();
      const IntRect rect{0, 0, 26, 26};
      const std::vector<uint8_t> got = Draw(builder.Wide(), rect);
      double ink = 0;
      for (uint8_t v : got) ink += v / 256.0;
      const double rim = 2 * M_PI * r;
      EXPECT_NEAR(ink, M_PI * r * r, rim / 16 + 26 * 26 / 512.0) << r << " " << phase;
      CoverageSource* counted = CreateGlyphCoverage(ctx(), MakePaintExtent(rect), builder.Wide(),
                                                    kIdentityMatrix, nullptr, false);
      const std::vector<uint8_t> walk = testing::DrainCoverage(*counted, rect);
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_LE(std::abs(int{got[i]} - int{walk[i]}), 24) << r << " " << phase << " " << i;
      }
    }
  }
}

TEST_F(AreaCoverageTest, FastRowKernelGivesThePlainBytes) {
  std::mt19937 random(7);
  const int32_t values[] = {0,           1,           -1,          kAreaFull,  -kAreaFull,
                            kAreaFull + 1, 2 * kAreaFull, 3 * kAreaFull - 5, INT32_MAX, INT32_MIN};
  for (const bool even_odd : {false, true}) {
    for (int32_t width = 1; width <= 37; ++width) {
      for (int trial = 0; trial < 20; ++trial) {
        std::vector<int32_t> cells(AreaRowCells(width));
        for (int32_t i = 0; i < width + 2; ++i) {
          cells[i] = (trial & 1) != 0 ? values[random() % std::size(values)]
                                      : static_cast<int32_t>(random() % 70000) - 35000;
        }
        std::vector<int32_t> copy = cells;
        std::vector<uint8_t> fast(width), plain(width);
        AreaRowToBytes(cells.data(), width, even_odd, fast.data());
        AreaRowToBytesPlain(copy.data(), width, even_odd, plain.data());
        ASSERT_EQ(fast, plain) << width << " " << trial << " " << even_odd;
        EXPECT_EQ(cells, std::vector<int32_t>(cells.size(), 0));
        EXPECT_EQ(copy, cells);
      }
    }
  }
  // Whole outlines, many random polygons, through both kernels.
  std::uniform_real_distribution<double> coord(-3, 43);
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<Polygon> polys(1 + trial % 3);
    for (Polygon& p : polys) {
      for (int i = 0; i < 3 + trial % 7; ++i) p.emplace_back(coord(random), coord(random));
    }
    const std::vector<WidePathPoint> outline = Outline(polys);
    const IntRect rect{0, 0, 40, 40};
    for (const bool even_odd : {false, true}) {
      ASSERT_EQ(Draw(outline, rect, even_odd, kIdentityMatrix, false),
                Draw(outline, rect, even_odd, kIdentityMatrix, true))
          << trial;
    }
  }
}

TEST_F(AreaCoverageTest, FastDepositsGiveThePlainBytes) {
  // Outlines wholly inside the extent take the 32-bit deposits: random polygons of long and
  // short edges, up to the largest bounds those deposits take (181 x 181 pixels) and just past
  // it, under both fill rules.
  std::mt19937 random(11);
  for (const double size : {3.0, 17.0, 40.0, 180.9, 181.5}) {
    std::uniform_real_distribution<double> coord(0, size);
    for (int trial = 0; trial < 30; ++trial) {
      std::vector<Polygon> polys(1 + trial % 3);
      for (Polygon& p : polys) {
        for (int i = 0; i < 3 + trial % 9; ++i) p.emplace_back(coord(random), coord(random));
      }
      const std::vector<WidePathPoint> outline = Outline(polys);
      const IntRect rect{0, 0, 183, 183};
      for (const bool even_odd : {false, true}) {
        ASSERT_EQ(Draw(outline, rect, even_odd, kIdentityMatrix, false),
                  Draw(outline, rect, even_odd, kIdentityMatrix, true))
            << size << " " << trial;
      }
    }
  }
}

TEST_F(AreaCoverageTest, FlippingMatricesDrawTheMirroredOutline) {
  // Glyph matrices flip one axis or both and move by a phase: the outline mirrored by hand
  // under the same move gives the same bytes, and so does a matrix a hair off a flip, taken
  // through the full product (its shear moves these points by less than a 24.8 step).
  const Polygon poly{{1.3, 2.1}, {9.6, 3.4}, {7.2, 11.7}, {2.8, 8.05}};
  const Fixed tx = 20 * kFixedOne + kFixedOne / 4;
  const Fixed ty = 30 * kFixedOne + kFixedOne / 3;
  const IntRect rect{0, 0, 40, 40};
  for (const int sx : {1, -1}) {
    for (const int sy : {1, -1}) {
      Polygon mirrored;
      for (const auto& [x, y] : poly) mirrored.emplace_back(sx * x, sy * y);
      const FixedMatrix move{kFixedOne, 0, 0, kFixedOne, tx, ty};
      const FixedMatrix flip{sx * kFixedOne, 0, 0, sy * kFixedOne, tx, ty};
      const FixedMatrix near{sx * kFixedOne, 0, 1, sy * kFixedOne, tx, ty};
      const std::vector<uint8_t> expected = Draw(Outline({mirrored}), rect, false, move);
      EXPECT_EQ(Draw(Outline({poly}), rect, false, flip), expected) << sx << " " << sy;
      EXPECT_EQ(Draw(Outline({poly}), rect, false, near), expected) << sx << " " << sy;
    }
  }
}

TEST_F(AreaCoverageTest, TallOutlinesAreDrawnBandByBand) {
  // A slanted stripe over 3,000 rows of 40 pixels takes several bands of rows: every row
  // gives what the same stripe gives alone in a small extent around that row.
  const Polygon stripe{{2.3, 0}, {9.7, 0}, {37.1, 3000}, {29.9, 3000}};
  const IntRect tall{0, 0, 40, 3000};
  const std::vector<uint8_t> all = Draw(Outline({stripe}), tall);
  for (const int y : {0, 1, 1637, 1638, 2999}) {
    const std::vector<uint8_t> alone = Draw(Outline({stripe}), IntRect{0, y, 40, y + 1});
    EXPECT_EQ(std::vector<uint8_t>(all.begin() + y * 40, all.begin() + y * 40 + 40), alone) << y;
  }
}

}  // namespace
}  // namespace scryva
