#include "fonts/programs/multiple_master_fit.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace scryva {
namespace {

constexpr Fixed F(int32_t v) { return v * kFixedOne; }

double Blend(const Fixed v[4], const DesignFit& fit) {
  double sum = 0;
  for (int m = 0; m < 4; ++m) sum += (v[m] / 65536.0) * (fit.weights[m] / 65536.0);
  return sum;
}

TEST(MultipleMasterFitTest, FindsTheExactPointInsideTheSquare) {
  const Fixed stems[4] = {F(20), F(200), F(20), F(200)};
  const Fixed widths[4] = {F(400), F(600), F(500), F(700)};
  const DesignFit fit = FitDesignPoint(stems, widths, F(110), F(550));
  EXPECT_EQ(fit.outcome, DesignFitOutcome::kExact);
  EXPECT_NEAR(fit.x, kFixedHalf, 2);
  EXPECT_NEAR(fit.y, kFixedHalf, 2);
  EXPECT_EQ(fit.weights[0] + fit.weights[1] + fit.weights[2] + fit.weights[3], kFixedOne);
  EXPECT_NEAR(Blend(stems, fit), 110.0, 0.01);
  EXPECT_NEAR(Blend(widths, fit), 550.0, 0.01);
}

// Stems that also change along y make the quadratic proper: both roots are tried, the larger
// first, and only one lies in the square.
TEST(MultipleMasterFitTest, TakesTheRootInsideTheSquare) {
  const Fixed stems[4] = {F(20), F(160), F(30), F(280)};
  const Fixed widths[4] = {F(300), F(700), F(450), F(900)};
  const DesignFit fit = FitDesignPoint(stems, widths, F(120), F(600));
  ASSERT_EQ(fit.outcome, DesignFitOutcome::kExact);
  EXPECT_NEAR(Blend(stems, fit), 120.0, 0.05);
  EXPECT_NEAR(Blend(widths, fit), 600.0, 0.05);
  EXPECT_GE(fit.x, 0);
  EXPECT_LE(fit.x, kFixedOne);
  EXPECT_GE(fit.y, 0);
  EXPECT_LE(fit.y, kFixedOne);
}

struct FallbackCase {
  const char* what;
  Fixed stems[4];
  Fixed widths[4];
  Fixed stem;
  Fixed width;
  DesignFitOutcome outcome;
  Fixed x;
  Fixed y;
};

// Requests no blend meets: a side point with the stem when one exists, else a corner.
TEST(MultipleMasterFitTest, FallsBackToTheSidesAndCorners) {
  const FallbackCase cases[] = {
      // Stem 110 is met at x = 0.5 on y = 0 (width 500) and y = 1 (width 600): wider than
      // 450 both, the nearer is y = 0.
      {"too wide on a side", {F(20), F(200), F(20), F(200)}, {F(400), F(600), F(500), F(700)},
       F(110), F(450), DesignFitOutcome::kTooWide, kFixedHalf, 0},
      {"too narrow on a side", {F(20), F(200), F(20), F(200)}, {F(400), F(600), F(500), F(700)},
       F(110), F(900), DesignFitOutcome::kTooNarrow, kFixedHalf, kFixedOne},
      // Stem 300 is beyond every master: the corner with the least 5|dS| + |dW|.
      {"stem beyond the masters", {F(20), F(200), F(20), F(200)}, {F(400), F(600), F(500), F(700)},
       F(300), F(650), DesignFitOutcome::kTooWide, kFixedOne, kFixedOne},
      // Every master alike: no equation has a solution, the corners tie and the last wins.
      {"all masters equal", {F(50), F(50), F(50), F(50)}, {F(500), F(500), F(500), F(500)},
       F(100), F(400), DesignFitOutcome::kTooWide, kFixedOne, kFixedOne},
      {"all zero", {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, DesignFitOutcome::kTooWide, kFixedOne, kFixedOne},
  };
  for (const FallbackCase& c : cases) {
    const DesignFit fit = FitDesignPoint(c.stems, c.widths, c.stem, c.width);
    EXPECT_EQ(fit.outcome, c.outcome) << c.what;
    EXPECT_EQ(fit.x, c.x) << c.what;
    EXPECT_EQ(fit.y, c.y) << c.what;
    EXPECT_EQ(fit.weights[0] + fit.weights[1] + fit.weights[2] + fit.weights[3], kFixedOne) << c.what;
    EXPECT_NEAR(fit.blended_width / 65536.0, Blend(c.widths, fit), 0.01) << c.what;
  }
}

struct OctagonCase {
  const char* what;
  Fixed stems[4];
  Fixed widths[4];
  DesignLimits limits;
  Fixed stem;
  Fixed width;
  DesignFitOutcome outcome;
  double x;
  double y;
};

// A glyph's limits widen the region into an octagon: exact points beyond the square count,
// the boundary search runs along the octagon's edges and the last resort is its vertices. The
// blend then extrapolates: weights may be negative, and still sum to 1.0.
TEST(MultipleMasterFitTest, GlyphLimitsWidenTheRegionIntoAnOctagon) {
  // Stem 20 + 180 x, width 400 + 200 x + 100 y.
  const OctagonCase cases[] = {
      // y = 1.2 lies under the top edge at 1.25.
      {"exact above the square", {F(20), F(200), F(20), F(200)}, {F(400), F(600), F(500), F(700)},
       {0, 0, 0, 0, 0, 0, 256, 256}, F(110), F(620), DesignFitOutcome::kExact, 0.5, 1.2},
      // y = 3 lies beyond: of the stem's points on the top edge (width 625) and on the bottom
      // side (500) the top one is nearer; the edges of no length add nothing.
      {"on the top edge", {F(20), F(200), F(20), F(200)}, {F(400), F(600), F(500), F(700)},
       {0, 0, 0, 0, 0, 0, 256, 256}, F(110), F(700), DesignFitOutcome::kTooNarrow, 0.5, 1.25},
      // Stem 400 is reached nowhere: of the vertices (1.5, 1) and (1.5, 0), tied at 600, the
      // later one in vertex order stays.
      {"a vertex beyond the square", {F(20), F(200), F(20), F(200)},
       {F(400), F(600), F(500), F(700)}, {0, 0, 512, 512, 0, 0, 0, 0}, F(400), F(750),
       DesignFitOutcome::kTooNarrow, 1.5, 0.0},
      // Stem 100 + 100 x: stem 50 at x = -0.5. The left side slants from (-1, 0) to (0, 1):
      // y = 0.25 lies inside it, y = 0.75 outside, where the slanted edge at (-0.5, 0.5) is the
      // stem's one boundary point.
      {"inside a slanted side", {F(100), F(200), F(100), F(200)},
       {F(400), F(600), F(500), F(700)}, {1024, 0, 0, 0, 0, 0, 0, 0}, F(50), F(325),
       DesignFitOutcome::kExact, -0.5, 0.25},
      {"outside a slanted side", {F(100), F(200), F(100), F(200)},
       {F(400), F(600), F(500), F(700)}, {1024, 0, 0, 0, 0, 0, 0, 0}, F(50), F(375),
       DesignFitOutcome::kTooNarrow, -0.5, 0.5},
  };
  for (const OctagonCase& c : cases) {
    const DesignFit fit = FitDesignPoint(c.stems, c.widths, c.stem, c.width, &c.limits);
    EXPECT_EQ(fit.outcome, c.outcome) << c.what;
    EXPECT_NEAR(fit.x / 65536.0, c.x, 1e-4) << c.what;
    EXPECT_NEAR(fit.y / 65536.0, c.y, 1e-4) << c.what;
    EXPECT_EQ(fit.weights[0] + fit.weights[1] + fit.weights[2] + fit.weights[3], kFixedOne) << c.what;
    EXPECT_NEAR(fit.blended_width / 65536.0, Blend(c.widths, fit), 0.01) << c.what;
    if (c.outcome == DesignFitOutcome::kExact) {
      EXPECT_NEAR(Blend(c.stems, fit), c.stem / 65536.0, 0.01) << c.what;
      EXPECT_NEAR(Blend(c.widths, fit), c.width / 65536.0, 0.01) << c.what;
    }
    // Without limits the same requests stay in the square.
    const DesignFit square = FitDesignPoint(c.stems, c.widths, c.stem, c.width);
    EXPECT_GE(square.x, 0) << c.what;
    EXPECT_LE(square.x, kFixedOne) << c.what;
    EXPECT_GE(square.y, 0) << c.what;
    EXPECT_LE(square.y, kFixedOne) << c.what;
  }
}

// Limits of 0 make the octagon the square: a request met inside it, or on its sides, lands
// where it lands without limits.
TEST(MultipleMasterFitTest, ZeroLimitsKeepTheSquare) {
  const Fixed stems[4] = {F(20), F(200), F(20), F(200)};
  const Fixed widths[4] = {F(400), F(600), F(500), F(700)};
  const DesignLimits none = {0, 0, 0, 0, 0, 0, 0, 0};
  for (const Fixed width : {F(550), F(450), F(900)}) {
    const DesignFit with = FitDesignPoint(stems, widths, F(110), width, &none);
    const DesignFit without = FitDesignPoint(stems, widths, F(110), width);
    EXPECT_EQ(with.outcome, without.outcome) << width;
    EXPECT_NEAR(with.x, without.x, 1) << width;
    EXPECT_NEAR(with.y, without.y, 1) << width;
  }
}

// Coefficients that cancel to (nearly) nothing, and the largest 16-bit widths, neither trap
// nor overflow: the widths equal along x make the width equation's denominator zero, which
// skips the root.
TEST(MultipleMasterFitTest, DegenerateAndHugeValuesFallThrough) {
  const Fixed flat_in_x[4] = {F(500), F(500), F(600), F(600)};
  const Fixed stems[4] = {F(20), F(200), F(20), F(200)};
  const DesignFit flat = FitDesignPoint(stems, flat_in_x, F(100), F(550));
  EXPECT_NE(flat.outcome, DesignFitOutcome::kExact);
  const Fixed huge[4] = {F(32767), F(-32768), F(32767), F(-32768)};
  const Fixed huge_stems[4] = {F(32767), F(-32768), F(-32768), F(32767)};
  for (Fixed width : {Fixed{0}, F(1), kFixedMax}) {
    const DesignFit fit = FitDesignPoint(huge_stems, huge, F(300), width);
    EXPECT_EQ(fit.weights[0] + fit.weights[1] + fit.weights[2] + fit.weights[3], kFixedOne);
    EXPECT_GE(fit.x, 0);
    EXPECT_LE(fit.x, kFixedOne);
  }
}

}  // namespace
}  // namespace scryva
