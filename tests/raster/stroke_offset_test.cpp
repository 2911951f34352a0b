// Curves offset by fitted cubics: the split where x or y turns, the fit's distance from the
// true offset, the outline of wide curves (exactly the points within the half width, folds
// and loops included), and pieces that no cubic fits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/cubic_monotone.h"
#include "raster/offset_pen.h"
#include "raster/outline_emitter.h"
#include "raster/stroke_driver.h"
#include "raster/stroke_metrics.h"
#include "raster/stroke_segments.h"
#include "raster/subpath_stroker.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/path_builder.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PathBuilder;
using testing::ToFixed;

constexpr IntRect kClip{-2000, -2000, 2000, 2000};

struct Pt {
  double x;
  double y;
};

Pt Units(const FixedPoint& p) { return {p.x / 65536.0, p.y / 65536.0}; }

Pt Bezier(const Pt q[4], double t) {
  const double m = 1 - t;
  const double b0 = m * m * m, b1 = 3 * m * m * t, b2 = 3 * m * t * t, b3 = t * t * t;
  return {b0 * q[0].x + b1 * q[1].x + b2 * q[2].x + b3 * q[3].x,
          b0 * q[0].y + b1 * q[1].y + b2 * q[2].y + b3 * q[3].y};
}

Pt BezierDerivative(const Pt q[4], double t) {
  const double m = 1 - t;
  return {3 * m * m * (q[1].x - q[0].x) + 6 * m * t * (q[2].x - q[1].x) + 3 * t * t * (q[3].x - q[2].x),
          3 * m * m * (q[1].y - q[0].y) + 6 * m * t * (q[2].y - q[1].y) + 3 * t * t * (q[3].y - q[2].y)};
}

std::vector<Pt> SampleCubic(const Pt q[4], int steps) {
  std::vector<Pt> out;
  for (int i = 0; i <= steps; ++i) out.push_back(Bezier(q, double(i) / steps));
  return out;
}

double DistanceToPolyline(const Pt& p, const std::vector<Pt>& line) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const Pt a = line[i], b = line[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return best;
}

// The outline as closed polygons, its cubics cut into short chords.
std::vector<std::vector<Pt>> Polygons(const PackedPath& path) {
  std::vector<std::vector<Pt>> out;
  std::vector<Pt> controls;
  for (const PackedPathPoint& point : path) {
    const Pt p = Units(UnpackPathPoint(point));
    switch (PackedPointKind(point)) {
      case kPointMove:
        out.push_back({p});
        break;
      case kPointLine:
        out.back().push_back(p);
        break;
      case kPointCurve:
        controls.push_back(p);
        if (controls.size() == 3) {
          const Pt q[4] = {out.back().back(), controls[0], controls[1], controls[2]};
          for (int i = 1; i <= 64; ++i) out.back().push_back(Bezier(q, i / 64.0));
          controls.clear();
        }
        break;
      case kPointClose:
        break;
    }
  }
  return out;
}

int Winding(const std::vector<std::vector<Pt>>& polygons, const Pt& p) {
  int winding = 0;
  for (const std::vector<Pt>& poly : polygons) {
    for (size_t i = 0; i < poly.size(); ++i) {
      const Pt a = poly[i], b = poly[(i + 1) % poly.size()];
      if ((a.y <= p.y) != (b.y <= p.y)) {
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > p.x) winding += b.y > a.y ? 1 : -1;
      }
    }
  }
  return winding;
}

int CountCurves(const PackedPath& path) {
  int points = 0;
  for (const PackedPathPoint& p : path) points += PackedPointKind(p) == kPointCurve;
  return points / 3;
}

class StrokeOffsetTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  StrokeParams Params(double width, int32_t cap, int32_t join) {
    StrokeParams p(ctx());
    p.line_width = ToFixed(width);
    p.line_cap = cap;
    p.line_join = join;
    return p;
  }

  testing::TestEngine engine;
};

// Each piece runs one way in x and in y, and its control points lie on its own curve (the
// part of the original between the cut parameters).
void ExpectMonotonePiecesOfCurve(const FixedPoint (&c)[4], int expected_pieces) {
  const MonotonePieces split = SplitCubicMonotone(c[0], c[1], c[2], c[3]);
  ASSERT_EQ(split.count, expected_pieces);
  EXPECT_EQ(split.pieces[0][0], c[0]);
  EXPECT_EQ(split.pieces[split.count - 1][3], c[3]);
  EXPECT_EQ(split.ends[split.count - 1], kFixedOne);
  const Pt whole[4] = {Units(c[0]), Units(c[1]), Units(c[2]), Units(c[3])};
  double from = 0;
  for (int i = 0; i < split.count; ++i) {
    const CubicPoints& piece = split.pieces[i];
    if (i > 0) {
      EXPECT_EQ(piece[0], split.pieces[i - 1][3]) << i;
    }
    const Pt q[4] = {Units(piece[0]), Units(piece[1]), Units(piece[2]), Units(piece[3])};
    const double to = split.ends[i] / 65536.0;
    EXPECT_GT(to, from);
    int x_sign = 0, y_sign = 0;
    for (int k = 0; k <= 64; ++k) {
      const double u = k / 64.0;
      const Pt on_piece = Bezier(q, u);
      const Pt on_whole = Bezier(whole, from + (to - from) * u);
      // Rounding of the control points, relative to coordinates of up to 32,000 units.
      const double slack = 1e-4 * (1 + std::abs(on_whole.x) + std::abs(on_whole.y));
      EXPECT_NEAR(on_piece.x, on_whole.x, slack) << i << " " << u;
      EXPECT_NEAR(on_piece.y, on_whole.y, slack) << i << " " << u;
      const Pt d = BezierDerivative(q, u);
      const double scale = std::abs(d.x) + std::abs(d.y);
      for (auto [v, sign] : {std::pair{d.x, &x_sign}, std::pair{d.y, &y_sign}}) {
        if (std::abs(v) <= 1e-6 * scale) continue;
        const int s = v > 0 ? 1 : -1;
        EXPECT_TRUE(*sign == 0 || *sign == s) << "piece " << i << " turns at " << u;
        *sign = s;
      }
    }
    from = to;
  }
}

TEST_F(StrokeOffsetTest, CurvesSplitWhereXOrYTurns) {
  const auto pt = [](double x, double y) { return FixedPoint{ToFixed(x), ToFixed(y)}; };
  const struct {
    const char* what;
    FixedPoint c[4];
    int pieces;
  } cases[] = {
      {"monotone", {pt(0, 0), pt(10, 2), pt(20, 8), pt(30, 30)}, 1},
      {"arch", {pt(0, 0), pt(0, 40), pt(30, 40), pt(30, 0)}, 2},
      {"S in y", {pt(0, 0), pt(10, 20), pt(20, -20), pt(30, 0)}, 3},
      {"loop", {pt(0, 0), pt(40, 30), pt(-10, 30), pt(30, 0)}, 4},
      {"cusp", {pt(0, 0), pt(8, 0), pt(8, 0), pt(0, 0)}, 2},
      // 6 p1 and the like are far beyond 32 bits here.
      {"S near the limit",
       {pt(-32000, 0), pt(-10000, 32000), pt(10000, -32000), pt(32000, 0)},
       3},
      {"arch near the limit",
       {pt(-32000, -32000), pt(-32000, 32000), pt(32000, 32000), pt(32000, -32000)},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectMonotonePiecesOfCurve(c.c, c.pieces);
  }
}

TEST_F(StrokeOffsetTest, QuadraticRootsLieStrictlyInsideTheUnitInterval) {
  const struct {
    double a, b, c;
    std::vector<Fixed> roots;
  } cases[] = {
      {1, -1, 0.1875, {16384, 49152}},   // 1/4 and 3/4
      {0, 2, -1, {32768}},               // linear
      {1, 0, 1, {}},                     // no real root
      {1, -1, 0, {}},                    // roots at 0 and 1 are ends, not turns
      {1e-20, 1, -0.5, {32768}},         // nearly linear: the far root is out of range
      {4, -4, 1, {32768}},               // a double root once
      {0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    Fixed roots[2];
    const int n = QuadraticRootsInUnitInterval(c.a, c.b, c.c, roots);
    EXPECT_EQ(std::vector<Fixed>(roots, roots + n), c.roots) << c.a << " " << c.b << " " << c.c;
  }
}

// The fitted cubics against the true offset of the segment, sampled densely: every point of
// them within the tolerance of it, and every point of it within the tolerance of them.
TEST_F(StrokeOffsetTest, FittedPiecesStayWithinAQuarterPixelOfTheTrueOffset) {
  const StrokeParams p = Params(2, kCapButt, kJoinRound);
  StrokeMetrics metrics(ctx(), p, kClip, kIdentityMatrix);
  const struct {
    const char* what;
    double c[8];
    double h;
  } cases[] = {
      // A quarter of a circle of radius 40 (handle factor 0.5523).
      {"quarter circle", {40, 0, 40, 22.09, 22.09, 40, 0, 40}, 10},
      {"flat", {0, 0, 100, 5, 200, 5, 300, 0}, 20},
      // The inner side bends tighter than the half width: the offset folds.
      {"tight", {0, 0, 0, 30, 10, 40, 30, 40}, 25},
      {"huge", {-20000, 0, -20000, 11000, -11000, 20000, 0, 20000}, 5000},
  };
  // Nothing is culled: the fit is measured everywhere.
  metrics.cull = {-kFixedMax, -kFixedMax, kFixedMax, kFixedMax};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    metrics.half_width = ToFixed(c.h);
    StrokeSegment segment{{ToFixed(c.c[0]), ToFixed(c.c[1])}, {ToFixed(c.c[6]), ToFixed(c.c[7])},
                          kVertexAtStart | kVertexAtEnd, true, true,
                          {ToFixed(c.c[2]), ToFixed(c.c[3])}, {ToFixed(c.c[4]), ToFixed(c.c[5])}};
    const Pt q[4] = {{c.c[0], c.c[1]}, {c.c[2], c.c[3]}, {c.c[4], c.c[5]}, {c.c[6], c.c[7]}};
    const double tolerance = (metrics.quarter_pixel + 16) / 65536.0;
    for (bool forward : {true, false}) {
      SCOPED_TRACE(forward ? "forward" : "backward");
      std::vector<Pt> truth;
      for (int i = 0; i <= 8192; ++i) {
        const double t = forward ? i / 8192.0 : 1 - i / 8192.0;
        const Pt at = Bezier(q, t), d = BezierDerivative(q, t);
        const double len = std::hypot(d.x, d.y) * (forward ? 1 : -1);
        truth.push_back({at.x - d.y / len * c.h, at.y + d.x / len * c.h});
      }
      std::vector<Pt> fitted;
      OffsetPen pen(metrics, segment, forward);
      OffsetPiece piece;
      int pieces = 0;
      while (pen.NextPiece(piece)) {
        ASSERT_TRUE(piece.valid);
        ASSERT_TRUE(piece.curve);
        ++pieces;
        const Pt f[4] = {Units(piece.offset_start), Units(piece.c1), Units(piece.c2),
                         Units(piece.offset_end)};
        for (const Pt& s : SampleCubic(f, 64)) fitted.push_back(s);
      }
      EXPECT_LT(pieces, 64);
      double worst = 0, worst_back = 0;
      for (const Pt& s : fitted) worst = std::max(worst, DistanceToPolyline(s, truth));
      for (size_t i = 0; i < truth.size(); i += 8) {
        worst_back = std::max(worst_back, DistanceToPolyline(truth[i], fitted));
      }
      // The fit is checked at six samples per piece in Manhattan terms; between them it may
      // stray a little further.
      EXPECT_LT(worst, 1.5 * tolerance) << pieces << " pieces";
      EXPECT_LT(worst_back, 1.5 * tolerance) << pieces << " pieces";
    }
  }
}

// With round caps and joins the stroke is exactly the points within the half width of the
// path: the outline's nonzero winding says so for a grid of points around wide curves, folds,
// loops and cusps included.
TEST_F(StrokeOffsetTest, WideCurvesCoverExactlyThePointsWithinTheHalfWidth) {
  const struct {
    const char* what;
    double c[8];
  } cases[] = {
      {"arc", {0, 0, 0, 300, 300, 600, 600, 600}},
      {"S", {0, 0, 400, 600, 200, -400, 600, 200}},
      {"tighter than the half width", {0, 0, 60, 250, 140, 250, 200, 0}},
      {"loop", {0, 0, 900, 500, -300, 500, 600, 0}},
      {"cusp", {0, 0, 600, 400, 0, 400, 600, 0}},
      {"out and back", {0, 0, 500, 100, 500, 100, 0, 200}},
      {"loop tighter than the half width", {0, 0, 200, 120, -50, 120, 150, 0}},
      {"U-turn of the width", {0, 0, 250, 0, 250, 100, 0, 100}},
      {"far smaller than the width", {0, 0, 5, 10, 10, -10, 15, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArenaCheckpoint checkpoint(arena());
    PackedPath path(arena(), 10);
    PathBuilder(path).Move(c.c[0], c.c[1]).Curve(c.c[2], c.c[3], c.c[4], c.c[5], c.c[6], c.c[7]);
    const StrokeParams p = Params(200, kCapRound, kJoinRound);
    const StrokeMetrics metrics(ctx(), p, kClip, kIdentityMatrix);
    const double h = double(metrics.half_width) * metrics.scale / 65536.0 / 65536.0;
    PackedPath out(arena(), 10);
    StrokePathToOutline(ctx(), p, kClip, kIdentityMatrix, path.begin(), path.end(), out);
    EXPECT_GT(CountCurves(out), 0);
    const std::vector<std::vector<Pt>> polygons = Polygons(out);
    const Pt q[4] = {{c.c[0], c.c[1]}, {c.c[2], c.c[3]}, {c.c[4], c.c[5]}, {c.c[6], c.c[7]}};
    const std::vector<Pt> centre = SampleCubic(q, 2048);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Pt& s : centre) {
      x0 = std::min(x0, s.x - h - 20);
      y0 = std::min(y0, s.y - h - 20);
      x1 = std::max(x1, s.x + h + 20);
      y1 = std::max(y1, s.y + h + 20);
    }
    // Two quarter pixels: the fit's tolerance and the outline's storage.
    const double margin = 0.5;
    int wrong = 0, inside = 0;
    for (int i = 0; i <= 100; ++i) {
      for (int j = 0; j <= 100; ++j) {
        const Pt s{x0 + (x1 - x0) * i / 100, y0 + (y1 - y0) * j / 100};
        const double d = DistanceToPolyline(s, centre);
        if (std::abs(d - h) < margin) continue;
        const bool filled = Winding(polygons, s) != 0;
        inside += d < h;
        if (filled != (d < h)) {
          if (++wrong <= 5) ADD_FAILURE() << s.x << "," << s.y << " at " << d;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(inside, 100);
  }
}

// Where a piece's offset runs backward (its end normals cross), the outline goes out to the
// crossing X, on to the end E, back along the reversed piece to its start and again through
// X to E: the points L X, L E, C .. S, L X, L E.
TEST_F(StrokeOffsetTest, FoldedPiecesAreWrittenAsLoopsThroughTheNormalsCrossing) {
  const struct {
    const char* what;
    double c[8];
    bool folds;
  } cases[] = {
      {"gentle arc", {0, 0, 0, 300, 300, 600, 600, 600}, false},
      {"tighter than the half width", {0, 0, 60, 250, 140, 250, 200, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArenaCheckpoint checkpoint(arena());
    PackedPath path(arena(), 10);
    PathBuilder(path).Move(c.c[0], c.c[1]).Curve(c.c[2], c.c[3], c.c[4], c.c[5], c.c[6], c.c[7]);
    PackedPath out(arena(), 10);
    StrokePathToOutline(ctx(), Params(200, kCapButt, kJoinMiter), kClip, kIdentityMatrix,
                        path.begin(), path.end(), out);
    std::vector<PackedPathPoint> points(out.begin(), out.end());
    int loops = 0;
    for (size_t i = 1; i + 7 <= points.size(); ++i) {
      const auto kind = [&](size_t k) { return PackedPointKind(points[i + k]); };
      const auto at = [&](size_t k) { return UnpackPathPoint(points[i + k]); };
      if (kind(0) == kPointLine && kind(1) == kPointLine && kind(2) == kPointCurve &&
          kind(4) == kPointCurve && kind(5) == kPointLine && kind(6) == kPointLine &&
          at(0) == at(5) && at(1) == at(6) && at(4) == UnpackPathPoint(points[i - 1])) {
        ++loops;
      }
    }
    EXPECT_EQ(loops > 0, c.folds) << loops;
  }
}

// Chords up to 90 units of width, where their facets stay within the quarter pixel; fitted
// cubics beyond, also when the width in device pixels is small.
TEST_F(StrokeOffsetTest, OnlyStrokesWiderThanNinetyUnitsWriteCubics) {
  PackedPath arc(arena(), 10);
  PathBuilder(arc).Move(0, 0).Curve(0, 300, 300, 600, 600, 600);
  const FixedMatrix fifth{ToFixed(0.2), 0, 0, ToFixed(0.2), 0, 0};
  const struct {
    double width;
    const FixedMatrix* m;
    bool cubics;
  } cases[] = {
      {5, &kIdentityMatrix, false},
      {80, &kIdentityMatrix, false},
      {200, &kIdentityMatrix, true},
      {200, &fifth, true},
  };
  for (const auto& c : cases) {
    ArenaCheckpoint checkpoint(arena());
    const StrokeParams p = Params(c.width, kCapButt, kJoinMiter);
    PackedPath out(arena(), 10);
    StrokePathToOutline(ctx(), p, kClip, *c.m, arc.begin(), arc.end(), out);
    EXPECT_EQ(CountCurves(out) > 0, c.cubics) << c.width;
    EXPECT_GT(out.Count(), 4u);
  }
}

// A tolerance no cubic can meet: the pen halves down to the smallest range and leaves such
// parts out, ends after a bounded number of pieces, and the stroker bridges the gaps.
TEST_F(StrokeOffsetTest, PiecesThatCannotBeFittedAreLeftOut) {
  const StrokeParams p = Params(2, kCapButt, kJoinRound);
  StrokeMetrics metrics(ctx(), p, kClip, kIdentityMatrix);
  metrics.half_width = ToFixed(100);
  metrics.half_width_squared = ToFixed(10000);
  metrics.quarter_pixel = 1;
  metrics.flatten_tolerance = 0;
  // The inner side of this arch bends tighter than the half width at the top only: its offset
  // runs backward there, turning at two sharp cusps that no cubic follows to 17/65536 of a
  // unit.
  StrokeSegment segment{{0, 0}, {ToFixed(200), 0}, kVertexAtStart | kVertexAtEnd, true, true,
                        {ToFixed(60), ToFixed(250)}, {ToFixed(140), ToFixed(250)}};
  int pieces = 0, left_out = 0;
  for (bool forward : {true, false}) {
    OffsetPen pen(metrics, segment, forward);
    OffsetPiece piece;
    int count = 0;
    while (pen.NextPiece(piece)) {
      ++count;
      left_out += !piece.valid;
    }
    EXPECT_LE(count, kMaxOffsetPieces);
    pieces += count;
  }
  EXPECT_GT(left_out, 0);
  EXPECT_GT(pieces, left_out);

  SegmentList list(arena(), metrics);
  list.Append(segment);
  list.Append({{ToFixed(200), 0}, {ToFixed(260), 0}, kVertexAtStart | kVertexAtEnd});
  PackedPath out(arena(), 10);
  OutlineEmitter emitter(out);
  SubpathStroker stroker(ctx(), metrics);
  stroker.HandleSubpath(list, emitter);
  emitter.Flush();
  emitter.Flush();
  ASSERT_GT(out.Count(), 0u);
  int closes = 0;
  for (const PackedPathPoint& point : out) closes += PackedPointKind(point) == kPointClose;
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace scryva
