#include "runtime/cubic_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }
double D(Fixed v) { return v / 65536.0; }

double Bezier(double p0, double p1, double p2, double p3, double t) {
  const double s = 1 - t;
  return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
}

const FixedPoint kArch[4] = {{0, 0}, {0, F(10.0)}, {F(10.0), F(10.0)}, {F(10.0), 0}};

TEST(CubicRangeTest, WholeCurveIsCopiedExactly) {
  // Control points whose differences do not divide by three.
  const FixedPoint p0{1, 2}, p1{F(7.0) + 1, -5}, p2{-F(3.0), F(11.0) + 7}, p3{5, F(1.0)};
  const std::array<FixedPoint, 4> q = ExtractCubicRange(p0, p1, p2, p3, 0, kFixedOne);
  EXPECT_EQ(q, (std::array<FixedPoint, 4>{p0, p1, p2, p3}));
}

TEST(CubicRangeTest, HalvesMatchSubdivision) {
  const std::array<FixedPoint, 4> first =
      ExtractCubicRange(kArch[0], kArch[1], kArch[2], kArch[3], 0, F(0.5));
  const std::array<FixedPoint, 4> second =
      ExtractCubicRange(kArch[0], kArch[1], kArch[2], kArch[3], F(0.5), kFixedOne);
  EXPECT_EQ(first[0], kArch[0]);   // t0 = 0: exact
  EXPECT_EQ(second[3], kArch[3]);  // t1 = 1.0: exact
  const double expected_first[4][2] = {{0, 0}, {0, 5}, {2.5, 7.5}, {5, 7.5}};
  const double expected_second[4][2] = {{5, 7.5}, {7.5, 7.5}, {10, 5}, {10, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(D(first[i].x), expected_first[i][0], 1e-3) << i;
    EXPECT_NEAR(D(first[i].y), expected_first[i][1], 1e-3) << i;
    EXPECT_NEAR(D(second[i].x), expected_second[i][0], 1e-3) << i;
    EXPECT_NEAR(D(second[i].y), expected_second[i][1], 1e-3) << i;
  }
}

TEST(CubicRangeTest, EmptyRangeCollapsesToTheCurvePoint) {
  const std::array<FixedPoint, 4> q =
      ExtractCubicRange(kArch[0], kArch[1], kArch[2], kArch[3], F(0.5), F(0.5));
  for (const FixedPoint& p : q) {
    EXPECT_NEAR(D(p.x), 5.0, 1e-3);
    EXPECT_NEAR(D(p.y), 7.5, 1e-3);
  }
}

// The size of the power-form coefficients k1, k2, k3 of one coordinate, in units: each 16.16
// product with a power of t costs up to a unit of it.
double PowerFormSize(const double p[4]) {
  const double k3 = p[3] - 3 * p[2] + 3 * p[1] - p[0];
  const double k2 = 3 * (p[2] - 2 * p[1] + p[0]);
  const double k1 = 3 * (p[1] - p[0]);
  return (std::fabs(k1) + std::fabs(k2) + std::fabs(k3)) / 65536;
}

// The extracted curve traces the original one between t0 and t1.
TEST(CubicRangeTest, FollowsTheOriginalCurve) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> coordinate(-500.0, 500.0);
  std::uniform_real_distribution<double> parameter(0.0, 1.0);
  for (int i = 0; i < 2000; ++i) {
    double px[4], py[4];
    FixedPoint p[4];
    for (int j = 0; j < 4; ++j) {
      p[j] = {F(coordinate(rng)), F(coordinate(rng))};
      px[j] = D(p[j].x);
      py[j] = D(p[j].y);
    }
    double t0 = parameter(rng), t1 = parameter(rng);
    if (t0 > t1) std::swap(t0, t1);
    const Fixed f0 = F(t0), f1 = F(t1);
    const std::array<FixedPoint, 4> q = ExtractCubicRange(p[0], p[1], p[2], p[3], f0, f1);
    for (const double u : {0.0, 1.0 / 3, 2.0 / 3, 1.0}) {
      const double t = D(f0) + (D(f1) - D(f0)) * u;
      const double x = Bezier(D(q[0].x), D(q[1].x), D(q[2].x), D(q[3].x), u);
      const double y = Bezier(D(q[0].y), D(q[1].y), D(q[2].y), D(q[3].y), u);
      EXPECT_NEAR(x, Bezier(px[0], px[1], px[2], px[3], t), 6 * PowerFormSize(px) + 1e-4)
          << i << " u " << u;
      EXPECT_NEAR(y, Bezier(py[0], py[1], py[2], py[3], t), 6 * PowerFormSize(py) + 1e-4)
          << i << " u " << u;
    }
  }
}

}  // namespace
}  // namespace scryva
