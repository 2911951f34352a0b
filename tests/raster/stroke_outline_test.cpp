// The outlines the stroker writes, point by point where they are exact (straight lines, caps,
// miters, scaled wide strokes), and the positions of dashes read from dashed hairlines, whose
// output is the dashes' centre lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "raster/stroke_driver.h"
#include "raster/stroke_metrics.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/path_builder.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PathBuilder;
using testing::ToFixed;

constexpr IntRect kClip{-1000, -1000, 1000, 1000};

// A coordinate as the outline path stores it (1/128 unit, truncated), printed in units.
std::string Coord(Fixed v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", PackedPointX(PackPathPoint(v, 0, kPointLine)) / 65536.0);
  return text;
}

std::string Describe(const PackedPath& path) {
  std::string out;
  int curve = 0;
  for (const PackedPathPoint& p : path) {
    const PathPointKind kind = PackedPointKind(p);
    if (!out.empty()) out += ' ';
    if (kind == kPointClose) {
      out += 'Z';
      continue;
    }
    if (kind == kPointCurve) {
      if (curve++ % 3 == 0) out += "C ";
    } else {
      out += kind == kPointMove ? "M " : "L ";
    }
    out += Coord(PackedPointX(p)) + "," + Coord(PackedPointY(p));
  }
  return out;
}

class StrokeOutlineTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  StrokeParams Params(double width, int32_t cap = kCapButt, int32_t join = kJoinMiter) {
    StrokeParams p(ctx());
    p.line_width = ToFixed(width);
    p.line_cap = cap;
    p.line_join = join;
    return p;
  }
  static void SetDashes(StrokeParams& p, std::vector<double> dashes, double phase) {
    p.dash_count = static_cast<int32_t>(dashes.size());
    p.dash_lengths.Resize(dashes.size());
    for (size_t i = 0; i < dashes.size(); ++i) p.dash_lengths[i] = ToFixed(dashes[i]);
    p.dash_phase = ToFixed(phase);
  }

  // The outline and the kind of stroke.
  std::string Stroke(const PackedPath& path, const StrokeParams& p,
                     const FixedMatrix& m = kIdentityMatrix, StrokeKind* kind = nullptr) {
    PackedPath out(arena(), 10);
    const StrokeKind k = StrokePathToOutline(ctx(), p, kClip, m, path.begin(), path.end(), out);
    if (kind != nullptr) *kind = k;
    return Describe(out);
  }

  testing::TestEngine engine;
};

TEST_F(StrokeOutlineTest, WidthTwoLosesAQuarterPixelUnderUniformMatricesOnly) {
  const struct {
    FixedMatrix m;
    Fixed width;
    Fixed half;
  } cases[] = {
      {kIdentityMatrix, ToFixed(1.75), ToFixed(0.875)},
      // Twice as large: 2 units are 4 pixels, less a quarter pixel is 3.75 pixels.
      {{2 * kFixedOne, 0, 0, 2 * kFixedOne, 0, 0}, ToFixed(1.875), ToFixed(0.9375)},
      // Not nearly uniform: the width stays.
      {{kFixedOne, 0, 0, 2 * kFixedOne, 0, 0}, ToFixed(2), ToFixed(1)},
  };
  for (const auto& c : cases) {
    StrokeParams p = Params(2);
    const StrokeMetrics metrics(ctx(), p, kClip, c.m);
    EXPECT_EQ(metrics.width, c.width);
    EXPECT_EQ(metrics.half_width, c.half);
    EXPECT_EQ(metrics.scale, kFixedOne);
    EXPECT_FALSE(metrics.hairline);
  }
}

TEST_F(StrokeOutlineTest, SingleLineCaps) {
  PackedPath line(arena(), 10);
  PathBuilder(line).Move(0, 0).Line(10, 0);
  EXPECT_EQ(Stroke(line, Params(2, kCapButt)),
            "M 0,0.875 L 10,0.875 L 10,-0.875 L 0,-0.875 Z");
  EXPECT_EQ(Stroke(line, Params(2, kCapSquare)),
            "M -0.875,0.875 L 10.875,0.875 L 10.875,-0.875 L -0.875,-0.875 Z");
  // Quarter circles with the handle factor 36194: h k = 31669 raw.
  const Fixed hk = (ToFixed(0.875) * int64_t{36194}) >> 16;
  const std::string round = "M 10,0.875 C " + Coord(ToFixed(10) + hk) + ",0.875 10.875," +
                            Coord(hk) + " 10.875,0 C 10.875," + Coord(-hk) + " " +
                            Coord(ToFixed(10) + hk) + ",-0.875 10,-0.875 L 0,-0.875 C " +
                            Coord(-hk) + ",-0.875 -0.875," + Coord(-hk) + " -0.875,0 C -0.875," +
                            Coord(hk) + " " + Coord(-hk) + ",0.875 0,0.875 Z";
  EXPECT_EQ(Stroke(line, Params(2, kCapRound)), round);
  // Under a non-uniform matrix the width stays 2.
  EXPECT_EQ(Stroke(line, Params(2, kCapButt), {kFixedOne, 0, 0, 2 * kFixedOne, 0, 0}),
            "M 0,1 L 10,1 L 10,-1 L 0,-1 Z");
}

TEST_F(StrokeOutlineTest, ZeroLengthLineIsADotOnlyWithRoundCaps) {
  PackedPath dot(arena(), 10);
  PathBuilder(dot).Move(5, 5).Line(5, 5);
  EXPECT_EQ(Stroke(dot, Params(2, kCapButt)), "");
  EXPECT_EQ(Stroke(dot, Params(2, kCapSquare)), "");
  const std::string circle = Stroke(dot, Params(2, kCapRound));
  EXPECT_EQ(circle.substr(0, 12), "M 5,5.875 C ") << circle;
  EXPECT_NE(circle.find("4.125,5"), std::string::npos) << circle;
  EXPECT_NE(circle.find("5.875,5"), std::string::npos) << circle;
  EXPECT_NE(circle.find("5,4.125"), std::string::npos) << circle;
  // A move and a close is the same dot.
  PackedPath closed(arena(), 10);
  PathBuilder(closed).Move(5, 5).Close();
  EXPECT_EQ(Stroke(closed, Params(2, kCapRound)), circle);
  EXPECT_EQ(Stroke(closed, Params(2, kCapButt)), "");
}

TEST_F(StrokeOutlineTest, MiterLimitDecidesBetweenMiterAndBevel) {
  // A right-angle turn to the right (y up): the outer corner is on the left side.
  PackedPath corner(arena(), 10);
  PathBuilder(corner).Move(0, 0).Line(10, 0).Line(10, -10);
  StrokeParams p = Params(2, kCapButt, kJoinMiter);
  p.miter_limit = 10 * kFixedOne;
  EXPECT_EQ(Stroke(corner, p),
            "M 0,0.875 L 10.875,0.875 L 10.875,-10 L 9.125,-10 L 9.125,-0.875 L 0,-0.875 "
            "L 0,0.875 Z");
  // sqrt(2) h > 1.0 h: a bevel from (10, 0.875) to (10.875, 0).
  p.miter_limit = kFixedOne;
  EXPECT_EQ(Stroke(corner, p),
            "M 0,0.875 L 10,0.875 L 10.875,0 L 10.875,-10 L 9.125,-10 L 9.125,-0.875 L 0,-0.875 "
            "L 0,0.875 Z");
  // The bevel's corner point lies inside a round join's arc.
  const std::string round = Stroke(corner, Params(2, kCapButt, kJoinRound));
  EXPECT_EQ(round.substr(0, 22), "M 0,0.875 L 10,0.875 C") << round;
}

TEST_F(StrokeOutlineTest, CollinearLinesHaveNoJoin) {
  PackedPath path(arena(), 10);
  PathBuilder(path).Move(0, 0).Line(5, 0).Line(10, 0);
  for (int32_t join : {kJoinMiter, kJoinRound, kJoinBevel}) {
    EXPECT_EQ(Stroke(path, Params(2, kCapButt, join)),
              "M 0,0.875 L 5,0.875 L 10,0.875 L 10,-0.875 L 5,-0.875 L 0,-0.875 L 0,0.875 Z")
        << join;
  }
}

// A curve that runs out along the x axis and back (its speed is 0 at the turn: a cusp) is
// flattened to two chords; the reversal between them is no corner of the path, so a round
// arc goes around the tip whatever the join, and both sides fold onto the same outline.
TEST_F(StrokeOutlineTest, CuspTurnsRoundItsTip) {
  PackedPath cusp(arena(), 10);
  PathBuilder(cusp).Move(0, 0).Curve(8, 0, 8, 0, 0, 0);
  const Fixed hk = (ToFixed(0.875) * int64_t{36194}) >> 16;
  const std::string tip = "C " + Coord(ToFixed(6) + hk) + ",0.875 6.875," + Coord(hk) +
                          " 6.875,0 C 6.875," + Coord(-hk) + " " + Coord(ToFixed(6) + hk) +
                          ",-0.875 6,-0.875";
  const std::string side = "L 6,0.875 " + tip + " L 0,-0.875 L 0,0.875";
  for (int32_t join : {kJoinMiter, kJoinRound, kJoinBevel}) {
    EXPECT_EQ(Stroke(cusp, Params(2, kCapButt, join)), "M 0,0.875 " + side + " " + side + " Z")
        << join;
  }
}

TEST_F(StrokeOutlineTest, ClosedSquareIsTwoLoopsThroughItsStart) {
  PackedPath square(arena(), 10);
  PathBuilder(square).Move(0, 0).Line(10, 0).Line(10, 10).Line(0, 10).Close();
  // Counter-clockwise (y up): the left side is inside. The inner loop's corners are where its
  // offset lines cross, but at the start, where it closes through the centre line; the outer
  // loop's are miters.
  EXPECT_EQ(Stroke(square, Params(2)),
            "M 0,0 L 0,0.875 L 9.125,0.875 L 9.125,9.125 L 0.875,9.125 L 0.875,0 L 0,0 "
            "L 0,0.875 L 0,0 L -0.875,0 L -0.875,10.875 L 10.875,10.875 L 10.875,-0.875 "
            "L -0.875,-0.875 L -0.875,0 L 0,0 Z");
}

TEST_F(StrokeOutlineTest, WideStrokeIsComputedAtItsWidthAndWrittenBack) {
  StrokeParams p = Params(200);
  const StrokeMetrics metrics(ctx(), p, kClip, kIdentityMatrix);
  EXPECT_EQ(metrics.scale, ToFixed(199.75));
  EXPECT_EQ(metrics.width, kFixedOne);
  PackedPath line(arena(), 10);
  // Half the scale long: exact in units of the scale.
  PathBuilder(line).Move(0, 0).Line(99.875, 0);
  EXPECT_EQ(Stroke(line, p), "M 0,99.875 L 99.875,99.875 L 99.875,-99.875 L 0,-99.875 Z");
  // 30,000 units under a matrix of 1,000: the scale is at most 32.8, leaving 915 units.
  StrokeParams huge = Params(30000);
  const FixedMatrix thousand{1000 * kFixedOne, 0, 0, 1000 * kFixedOne, 0, 0};
  EXPECT_ENGINE_ERROR(ctx(), Stroke(line, huge, thousand), kRuntimeDomain, 6);
}

TEST_F(StrokeOutlineTest, HairlineChoice) {
  PackedPath line(arena(), 10);
  PathBuilder(line).Move(0, 0).Line(10, 0);
  const struct {
    double width;
    bool dashed;
    StrokeKind kind;
  } cases[] = {
      {0, false, StrokeKind::kHairline},      {0.29, false, StrokeKind::kHairline},
      {-3, false, StrokeKind::kHairline},     {0.31, false, StrokeKind::kOutline},
      {0, true, StrokeKind::kDashedHairline}, {1, true, StrokeKind::kOutline},
      // 40,000 device pixels: the product saturates instead of wrapping to a hairline.
      {20000, false, StrokeKind::kOutline},
  };
  const FixedMatrix doubling{2 * kFixedOne, 0, 0, 2 * kFixedOne, 0, 0};
  for (const auto& c : cases) {
    StrokeParams p = Params(c.width);
    if (c.dashed) SetDashes(p, {3, 1}, 0);
    StrokeKind kind;
    const FixedMatrix& m = c.width == 20000 ? doubling : kIdentityMatrix;
    const std::string outline = Stroke(line, p, m, &kind);
    EXPECT_EQ(kind, c.kind) << c.width;
    if (c.kind == StrokeKind::kHairline) {
      EXPECT_EQ(outline, "");
    }
  }
}

// Dashed hairlines under a 4x matrix (gaps of 1 unit are 4 pixels: visible).
TEST_F(StrokeOutlineTest, DashPositions) {
  const FixedMatrix four{4 * kFixedOne, 0, 0, 4 * kFixedOne, 0, 0};
  PackedPath line(arena(), 10);
  PathBuilder(line).Move(0, 0).Line(10, 0);
  PackedPath square(arena(), 10);
  PathBuilder(square).Move(0, 0).Line(10, 0).Line(10, 10).Line(0, 10).Close();
  PackedPath triangle_then_line(arena(), 10);
  PathBuilder(triangle_then_line).Move(0, 0).Line(10, 0).Line(10, 10).Close().Line(0, 10);
  const struct {
    const PackedPath* path;
    std::vector<double> dashes;
    double phase;
    const char* expected;
  } cases[] = {
      {&line, {3, 1}, 0, "M 0,0 L 3,0 M 4,0 L 7,0 M 8,0 L 10,0"},
      {&line, {3, 1}, 2, "M 0,0 L 1,0 M 2,0 L 5,0 M 6,0 L 9,0"},
      // A phase of many periods lands where its remainder does.
      {&line, {3, 1}, 4 * 1000 + 2, "M 0,0 L 1,0 M 2,0 L 5,0 M 6,0 L 9,0"},
      // A negative phase counts back: -2 is 2 into the period.
      {&line, {3, 1}, -2, "M 0,0 L 1,0 M 2,0 L 5,0 M 6,0 L 9,0"},
      // An odd array alternates: 2 on, 2 off.
      {&line, {2}, 0, "M 0,0 L 2,0 M 4,0 L 6,0 M 8,0 L 10,0"},
      {&line, {2}, 2, "M 2,0 L 4,0 M 6,0 L 8,0"},
      // The last dash of the closed square runs through its start into the first.
      {&square, {4, 2}, 0,
       "M 6,0 L 10,0 M 10,2 L 10,6 M 10,8 L 10,10 L 8,10 M 6,10 L 2,10 M 0,10 L 0,6 "
       "M 0,4 L 0,0 L 4,0"},
      // Wholly inside the first dash: the closed square itself.
      {&square, {100, 10}, 0, "M 0,0 L 10,0 L 10,10 L 0,10 L 0,0 Z"},
      // The close ends the triangle; the line after it starts a new subpath at its start.
      {&triangle_then_line, {100, 10}, 0,
       "M 0,0 L 10,0 L 10,10 L 0,0 Z M 0,0 L 0,10"},
  };
  for (const auto& c : cases) {
    StrokeParams p = Params(0);
    SetDashes(p, c.dashes, c.phase);
    StrokeKind kind;
    EXPECT_EQ(Stroke(*c.path, p, four, &kind), c.expected) << c.phase;
    EXPECT_EQ(kind, StrokeKind::kDashedHairline);
  }
}

TEST_F(StrokeOutlineTest, PatternsThatCannotShowStrokeSolid) {
  PackedPath line(arena(), 10);
  PathBuilder(line).Move(0, 0).Line(10, 0);
  const std::string solid = Stroke(line, Params(2));
  const struct {
    std::vector<double> dashes;
  } cases[] = {
      {{3, -1}},           // a negative entry
      {{0, 0}},            // no period
      {{0.05, 0.05}},      // a period below a quarter pixel
  };
  for (const auto& c : cases) {
    StrokeParams p = Params(2);
    SetDashes(p, c.dashes, 0);
    EXPECT_EQ(Stroke(line, p), solid);
  }
}

TEST_F(StrokeOutlineTest, PathsNotStartingWithAMoveDrawNothing) {
  PackedPath path(arena(), 10);
  PathBuilder(path).Line(10, 0).Line(10, 10);
  EXPECT_EQ(Stroke(path, Params(2)), "");
}

}  // namespace
}  // namespace scryva

namespace scryva {
namespace {

// A pattern whose period spans less than a quarter pixel along a segment is solid there, even
// when it would show along another direction of the same matrix.
TEST_F(StrokeOutlineTest, PatternsTooFineAlongASegmentAreSolidThere) {
  const FixedMatrix squeeze{2 * kFixedOne, 0, 0, 512 * kFixedOne, 0, 0};
  PackedPath along_x(arena(), 10);
  PathBuilder(along_x).Move(0, 0).Line(10, 0);
  PackedPath along_y(arena(), 10);
  PathBuilder(along_y).Move(0, 0).Line(0, 0.5);
  StrokeParams solid = Params(0.5);
  StrokeParams dashed = Params(0.5);
  SetDashes(dashed, {0.05}, 0);
  // 0.1 units of period: 0.2 pixel along x, 51 pixels along y.
  EXPECT_EQ(Stroke(along_x, dashed, squeeze), Stroke(along_x, solid, squeeze));
  EXPECT_NE(Stroke(along_y, dashed, squeeze), Stroke(along_y, solid, squeeze));
}

}  // namespace
}  // namespace scryva
