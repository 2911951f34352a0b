// Dashes cut out of curve segments: where they start and end by arc length, that each dash is
// the curve itself between those points, the phase, the join of a closed curved path's first
// and last dash, and bounded work for patterns along long curves.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/dash_splitter.h"
#include "raster/outline_emitter.h"
#include "raster/stroke_driver.h"
#include "raster/stroke_metrics.h"
#include "raster/stroke_segments.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/task_scheduler.h"
#include "tests/support/coverage_raster.h"
#include "tests/support/path_builder.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PathBuilder;
using testing::ToFixed;

const double kPi = std::acos(-1.0);
// The control distance of a cubic quarter circle of radius 1.
const double kQuarterHandle = 4 * (std::sqrt(2.0) - 1) / 3;
constexpr double kRadius = 100;

FixedPoint Pt(double x, double y) { return {ToFixed(x), ToFixed(y)}; }
double Units(Fixed v) { return v / 65536.0; }

StrokeSegment Curve(FixedPoint p0, FixedPoint c1, FixedPoint c2, FixedPoint p1) {
  StrokeSegment s;
  s.p0 = p0;
  s.c1 = c1;
  s.c2 = c2;
  s.p1 = p1;
  s.curve = true;
  s.from_curve = true;
  s.vertex_flags = kVertexAtStart | kVertexAtEnd;
  return s;
}

// The quarter of the circle of radius 100 about the origin from angle `quarter` x 90 degrees
// to the next quarter, counter-clockwise.
StrokeSegment QuarterCircle(int quarter) {
  const double a0 = quarter * kPi / 2, a1 = a0 + kPi / 2;
  const double h = kRadius * kQuarterHandle;
  const double x0 = kRadius * std::cos(a0), y0 = kRadius * std::sin(a0);
  const double x1 = kRadius * std::cos(a1), y1 = kRadius * std::sin(a1);
  return Curve(Pt(x0, y0), Pt(x0 - h * std::sin(a0), y0 + h * std::cos(a0)),
               Pt(x1 + h * std::sin(a1), y1 - h * std::cos(a1)), Pt(x1, y1));
}

// Arc length from (100, 0) counter-clockwise to the point's angle, in [0, 2 pi r).
double ArcOf(const FixedPoint& p) {
  double angle = std::atan2(Units(p.y), Units(p.x));
  if (angle < -1e-9) angle += 2 * kPi;
  return kRadius * std::max(angle, 0.0);
}
double RadiusOf(double x, double y) { return std::hypot(x, y); }

// The point of a segment's cubic at u, in units.
void CurvePoint(const StrokeSegment& s, double u, double& x, double& y) {
  const double v = 1 - u;
  const double b0 = v * v * v, b1 = 3 * u * v * v, b2 = 3 * u * u * v, b3 = u * u * u;
  x = Units(s.p0.x) * b0 + Units(s.c1.x) * b1 + Units(s.c2.x) * b2 + Units(s.p1.x) * b3;
  y = Units(s.p0.y) * b0 + Units(s.c1.y) * b1 + Units(s.c2.y) * b2 + Units(s.p1.y) * b3;
}

struct RecordedDash {
  std::vector<StrokeSegment> segments;
  bool closed = false;
};

// Keeps every dash the splitter hands on.
class DashRecorder final : public SubpathHandler {
 public:
  void HandleSubpath(SegmentList& list, OutlineEmitter&) override {
    if (list.IsEmpty()) return;
    RecordedDash dash;
    for (const StrokeSegment& s : list.Segments()) dash.segments.push_back(s);
    dash.closed = list.Closed();
    dashes.push_back(dash);
  }
  std::vector<RecordedDash> dashes;
};

class DashCurveTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  // A hairline under a 4x matrix: gaps of a unit are 4 pixels, so every pattern here shows.
  StrokeParams Params(std::vector<double> dashes, double phase, double width = 0) {
    StrokeParams p(ctx());
    p.line_width = ToFixed(width);
    p.dash_count = static_cast<int32_t>(dashes.size());
    p.dash_lengths.Resize(dashes.size());
    for (size_t i = 0; i < dashes.size(); ++i) p.dash_lengths[i] = ToFixed(dashes[i]);
    p.dash_phase = ToFixed(phase);
    return p;
  }

  std::vector<RecordedDash> Dash(const std::vector<StrokeSegment>& segments, bool closed,
                                 const StrokeParams& p, const IntRect& clip = kWideClip,
                                 const FixedMatrix& m = kFour) {
    const StrokeMetrics metrics(ctx(), p, clip, m);
    DashRecorder recorder;
    DashSplitter splitter(ctx(), arena(), metrics, recorder);
    SegmentList list(arena(), metrics);
    for (const StrokeSegment& s : segments) list.Append(s);
    if (closed) list.MarkClosed();
    PackedPath out(arena(), 10);
    OutlineEmitter emitter(out);
    splitter.HandleSubpath(list, emitter);
    return recorder.dashes;
  }

  // The work charged while dashing, counted down from a full budget (exact below it).
  int64_t WorkOf(const std::vector<StrokeSegment>& segments, const StrokeParams& p,
                 const IntRect& clip, const FixedMatrix& m, size_t* dash_count) {
    TaskScheduler& scheduler = ctx().Scheduler();
    scheduler.ChargeWorkBudget(scheduler.WorkBudget() - TaskScheduler::kWorkBudget);
    ArenaCheckpoint checkpoint(arena());
    *dash_count = Dash(segments, false, p, clip, m).size();
    return TaskScheduler::kWorkBudget - scheduler.WorkBudget();
  }

  static constexpr IntRect kWideClip{-2000, -2000, 2000, 2000};
  static constexpr FixedMatrix kFour{4 * kFixedOne, 0, 0, 4 * kFixedOne, 0, 0};
  testing::TestEngine engine;
};

// Every dash starts and ends where the pattern puts it by arc length, and between its ends it is
// the curve itself: a sub-curve, not a chord. Along the quarter circle the speed hardly
// changes; along the straight cubic it falls from 240 to 0, so a dash placed by parameter
// instead of by length would be off by up to 30 units there.
TEST_F(DashCurveTest, DashesFollowArcLength) {
  const struct {
    const char* what;
    StrokeSegment curve;
    double length;
    double (*arc)(double x, double y);    // arc length from the start to a point on the curve
    double (*off)(double x, double y);    // how far a point lies off the curve
  } cases[] = {
      {"quarter circle", QuarterCircle(0), kRadius * kPi / 2,
       [](double x, double y) { return ArcOf(Pt(x, y)); },
       [](double x, double y) { return std::abs(RadiusOf(x, y) - kRadius); }},
      {"uneven straight cubic", Curve(Pt(0, 0), Pt(80, 0), Pt(100, 0), Pt(100, 0)), 100,
       [](double x, double) { return x; }, [](double, double y) { return std::abs(y); }},
  };
  for (const auto& c : cases) {
    const std::vector<RecordedDash> dashes = Dash({c.curve}, false, Params({10, 5}, 0));
    // Dashes start every 15 units, the last one cut by the end.
    ASSERT_EQ(dashes.size(), static_cast<size_t>(std::ceil(c.length / 15))) << c.what;
    for (size_t i = 0; i < dashes.size(); ++i) {
      ASSERT_EQ(dashes[i].segments.size(), 1u);
      const StrokeSegment& s = dashes[i].segments[0];
      EXPECT_TRUE(s.curve) << c.what << i;
      // 16 trapezoids measure a length to within about 0.05 percent.
      const double from = 15.0 * i, to = std::min(from + 10, c.length);
      EXPECT_NEAR(c.arc(Units(s.p0.x), Units(s.p0.y)), from, 0.06 + from / 2000) << c.what << i;
      EXPECT_NEAR(c.arc(Units(s.p1.x), Units(s.p1.y)), to, 0.06 + to / 2000) << c.what << i;
      for (double u : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        double x, y;
        CurvePoint(s, u, x, y);
        EXPECT_LT(c.off(x, y), 0.05) << c.what << i << " at " << u;
        // Along the dash, not merely on the curve.
        const double along = c.arc(x, y);
        EXPECT_GT(along, from - 0.1) << c.what << i << " at " << u;
        EXPECT_LT(along, to + 0.1) << c.what << i << " at " << u;
      }
      // Only the path's own corners are vertices: inside the curve a dash end is none. (The
      // straight cubic measures 100.08 by its trapezoids: its last dash ends short of its end.)
      EXPECT_EQ(s.vertex_flags & kVertexAtStart, i == 0 ? kVertexAtStart : 0) << c.what << i;
      EXPECT_EQ(s.vertex_flags & kVertexAtEnd, s.p1 == c.curve.p1 ? kVertexAtEnd : 0)
          << c.what << i;
    }
  }
}

TEST_F(DashCurveTest, PhaseShiftsDashesAlongTheCurve) {
  const struct {
    std::vector<double> dashes;
    double phase;
    double first_three[3][2];  // the arc lengths of the first three dashes' ends
  } cases[] = {
      {{10, 5}, 7, {{0, 3}, {8, 18}, {23, 33}}},
      // Many periods, and a negative phase, land where their remainder does.
      {{10, 5}, 15 * 2000 + 7, {{0, 3}, {8, 18}, {23, 33}}},
      {{10, 5}, -8, {{0, 3}, {8, 18}, {23, 33}}},
      // A phase inside the gap starts with the rest of the gap.
      {{10, 5}, 12, {{3, 13}, {18, 28}, {33, 43}}},
      // An odd array: 6 on, 6 off.
      {{6}, 3, {{0, 3}, {9, 15}, {21, 27}}},
  };
  for (const auto& c : cases) {
    const std::vector<RecordedDash> dashes =
        Dash({QuarterCircle(0)}, false, Params(c.dashes, c.phase));
    ASSERT_GE(dashes.size(), 3u) << c.phase;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(ArcOf(dashes[i].segments.front().p0), c.first_three[i][0], 0.06) << c.phase;
      EXPECT_NEAR(ArcOf(dashes[i].segments.back().p1), c.first_three[i][1], 0.06) << c.phase;
    }
  }
}

// A dash that runs over the end of one curve goes on along the next, each part a sub-curve
// meeting the other at the curves' common point.
TEST_F(DashCurveTest, DashesRunOnAcrossCurves) {
  const std::vector<RecordedDash> dashes =
      Dash({QuarterCircle(0), QuarterCircle(1)}, false, Params({20, 10}, 0));
  // The quarter ends at 157.08, inside the dash over [150, 170].
  ASSERT_GT(dashes.size(), 6u);
  const RecordedDash& across = dashes[5];
  ASSERT_EQ(across.segments.size(), 2u);
  EXPECT_EQ(across.segments[0].p1, Pt(0, 100));
  EXPECT_EQ(across.segments[1].p0, Pt(0, 100));
  EXPECT_TRUE(across.segments[0].vertex_flags & kVertexAtEnd);
  EXPECT_NEAR(ArcOf(across.segments[0].p0), 150, 0.15);
  EXPECT_NEAR(ArcOf(across.segments[1].p1), 170, 0.15);
}

// Around a closed circle whose end falls inside a dash, the last dash runs through the start
// point into the first: one dash list, continuous, with no cap at the start.
TEST_F(DashCurveTest, ClosedCurvedPathJoinsItsLastDashToItsFirst) {
  const std::vector<StrokeSegment> circle = {QuarterCircle(0), QuarterCircle(1), QuarterCircle(2),
                                             QuarterCircle(3)};
  // 628.3 units round: dashes over [0, 30], [40, 70], ..., [600, 628.3] going on into [0, 30].
  const std::vector<RecordedDash> dashes = Dash(circle, true, Params({30, 10}, 0));
  ASSERT_EQ(dashes.size(), 15u);
  const RecordedDash& joined = dashes.back();
  EXPECT_FALSE(joined.closed);
  EXPECT_NEAR(ArcOf(joined.segments.front().p0), 600, 0.35);
  EXPECT_NEAR(ArcOf(joined.segments.back().p1), 30, 0.05);
  bool through_start = false;
  for (size_t i = 1; i < joined.segments.size(); ++i) {
    EXPECT_EQ(joined.segments[i].p0, joined.segments[i - 1].p1) << i;
    through_start = through_start || joined.segments[i].p0 == Pt(100, 0);
  }
  EXPECT_TRUE(through_start);
  // The dash after the first starts at 40: the first was held back, not dropped.
  EXPECT_NEAR(ArcOf(dashes.front().segments.front().p0), 40, 0.05);

  // A circle inside its first dash is the closed circle, joined all round.
  const std::vector<RecordedDash> whole = Dash(circle, true, Params({1000, 10}, 0));
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_TRUE(whole[0].closed);
  EXPECT_EQ(whole[0].segments.size(), 4u);
}

// Where part of a curve lies outside the visible box, the pattern moves past that part at once
// and the dashes inside stay exactly where the whole walk puts them.
TEST_F(DashCurveTest, CurvesLeavingTheBoxKeepThePatternInside) {
  const std::vector<StrokeSegment> half = {QuarterCircle(0), QuarterCircle(1)};
  const StrokeParams p = Params({7, 3}, 2);
  const std::vector<RecordedDash> all = Dash(half, false, p);
  // Device pixels 0..200 across, 120..400 down: user x 0..50, y 30..100.
  const std::vector<RecordedDash> clipped = Dash(half, false, p, IntRect{0, 120, 200, 400});
  ASSERT_FALSE(clipped.empty());
  EXPECT_LT(clipped.size(), all.size() / 2);
  size_t matched = 0;
  for (const RecordedDash& dash : clipped) {
    for (const RecordedDash& whole : all) {
      if (whole.segments.size() == 1 && dash.segments.size() == 1 &&
          whole.segments[0].p0 == dash.segments[0].p0 &&
          whole.segments[0].p1 == dash.segments[0].p1 &&
          whole.segments[0].c1 == dash.segments[0].c1) {
        ++matched;
      }
    }
    // Nothing far outside the box is handed on.
    const StrokeSegment& s = dash.segments.front();
    EXPECT_GT(Units(s.p1.x), -1) << ArcOf(s.p0);
    EXPECT_GT(Units(s.p1.y), 29) << ArcOf(s.p0);
  }
  // All but the dashes cut where the curve leaves the box are the same dashes.
  EXPECT_GE(matched + 2, clipped.size());
}

// Through the stroke driver, dashed curves stay cubics: a dashed hairline writes each dash of
// the quarter circle as a move and a curve lying on the circle, and a dashed stroke's outline
// follows its dashes with fitted curves. A solid thin stroke still works from chords.
TEST_F(DashCurveTest, DashedCurvesReachTheOutlineAsCurves) {
  PackedPath quarter(arena(), 10);
  const double h = kRadius * kQuarterHandle;
  PathBuilder(quarter).Move(100, 0).Curve(100, h, h, 100, 0, 100);
  const struct {
    const char* what;
    double width;
    std::vector<double> dashes;
    StrokeKind kind;
    bool curves;
  } cases[] = {
      {"dashed hairline", 0, {10, 5}, StrokeKind::kDashedHairline, true},
      {"dashed stroke", 2, {10, 5}, StrokeKind::kOutline, true},
      {"solid stroke", 2, {}, StrokeKind::kOutline, false},
  };
  for (const auto& c : cases) {
    const StrokeParams p = Params(c.dashes, 0, c.width);
    PackedPath out(arena(), 10);
    const StrokeKind kind =
        StrokePathToOutline(ctx(), p, kWideClip, kFour, quarter.begin(), quarter.end(), out);
    EXPECT_EQ(kind, c.kind) << c.what;
    int moves = 0, curve_points = 0;
    for (const PackedPathPoint& point : out) {
      const PathPointKind k = PackedPointKind(point);
      moves += k == kPointMove;
      curve_points += k == kPointCurve;
      if (c.kind != StrokeKind::kDashedHairline || k == kPointClose) continue;
      // The centre lines' end points lie on the circle (to the outline's 1/128 unit).
      if (k == kPointMove || curve_points % 3 == 0) {
        EXPECT_NEAR(RadiusOf(Units(PackedPointX(point)), Units(PackedPointY(point))), kRadius,
                    0.05)
            << c.what;
      }
    }
    EXPECT_EQ(curve_points > 0, c.curves) << c.what;
    if (c.kind == StrokeKind::kDashedHairline) {
      EXPECT_EQ(moves, 11) << c.what;
      EXPECT_EQ(curve_points, 3 * 11) << c.what;
    }
  }
}

// Fine patterns along long curves cost work in proportion to what can be seen, not to the
// number of dashes the curve would hold.
TEST_F(DashCurveTest, WorkAlongLongCurvesIsBounded) {
  const FixedMatrix identity = kIdentityMatrix;
  const IntRect clip{0, 0, 100, 100};
  // An S over 60,000 units crossing the clip at (12.5, 50), a straight cubic along y = 50, and a
  // loop wholly outside the clip.
  const StrokeSegment across = Curve(Pt(-30000, -20000), Pt(40000, -20000), Pt(-40000, 20100),
                                     Pt(30100, 20100));
  const StrokeSegment outside = Curve(Pt(-30000, 5000), Pt(30000, 25000), Pt(-30000, 25000),
                                      Pt(30000, 5000));
  const StrokeSegment through = Curve(Pt(-30000, 50), Pt(-10000, 50), Pt(10000, 50),
                                      Pt(30000, 50));
  // Up along x = 50 for 30,000 units, then turning right along y = 0. Under (x, y / 1000 + 50)
  // the upward stretch is 30 pixels long and the pattern's stripes along it lie 1/1000 of a
  // period apart: solid; along x it shows.
  const StrokeSegment turning = Curve(Pt(50, -30000), Pt(50, 0), Pt(50, 0), Pt(100, 0));
  const FixedMatrix squeeze{kFixedOne, 0, 0, kFixedOne / 1000, 0, 50 * kFixedOne};
  const struct {
    const char* what;
    StrokeSegment curve;
    std::vector<double> dashes;
    double phase;
    double miter_limit;
    const FixedMatrix* m;
    int64_t most_work;
    size_t least_dashes;
    size_t most_dashes;
  } cases[] = {
      // 5/65536 units of period: solid, one piece.
      {"tiny period", across, {2.5 / 65536, 2.5 / 65536}, 32767, 10, &identity, 10'000, 1, 1},
      // 0.3 pixel of period: only the stretches in the box are walked dash by dash.
      {"visible-sized period", across, {0.15, 0.15}, 32767, 10, &identity, 200'000, 100, 2'000},
      {"outside", outside, {0.15, 0.15}, 0, 10, &identity, 10'000, 0, 0},
      {"straight through", through, {0.15, 0.15}, 32767, 10, &identity, 200'000, 100, 2'000},
      // Miters this long could reach 40,000 units from a corner; the dashes' bodies and caps
      // still reach only a width beyond the clip, and only they are walked.
      {"long miters", through, {0.15, 0.15}, 32767, 10'000, &identity, 200'000, 100, 2'000},
      {"turning under a squeeze", turning, {0.15, 0.15}, 0, 10, &squeeze, 200'000, 10, 2'000},
  };
  for (const auto& c : cases) {
    size_t dashes = 0;
    StrokeParams p = Params(c.dashes, c.phase, 2);
    p.miter_limit = ToFixed(c.miter_limit);
    const int64_t work = WorkOf({c.curve}, p, clip, *c.m, &dashes);
    EXPECT_LT(work, c.most_work) << c.what;
    EXPECT_LE(dashes, c.most_dashes) << c.what;
    EXPECT_GE(dashes, c.least_dashes) << c.what;
  }
}

// Under a shearing matrix the ends of the dashes, which cross the stroke along the normal in
// user space, run nearly along it in device space: dashes 2 pixels long along the centre line
// lie 1/500 pixel apart measured across them, and the stroke shows solid, along a line and
// along a curve of two pieces as one. Without the shear the same pattern shows.
TEST_F(DashCurveTest, PatternsShearedFinerThanAPixelAreSolid) {
  PackedPath line(arena(), 10);
  PathBuilder(line).Move(0, 0).Line(10, 0);
  PackedPath curve(arena(), 10);
  PathBuilder(curve).Move(0, 0).Curve(3, 0.5, 7, 0.5, 10, 0);
  // Device (x + 1000 y, y).
  const FixedMatrix shear{kFixedOne, 0, 1000 * kFixedOne, kFixedOne, 0, 0};
  const FixedMatrix identity = kIdentityMatrix;
  const struct {
    const char* what;
    const PackedPath* path;
    const FixedMatrix* m;
    bool solid;
  } cases[] = {
      {"sheared line", &line, &shear, true},
      {"sheared curve", &curve, &shear, true},
      {"line", &line, &identity, false},
      {"curve", &curve, &identity, false},
  };
  for (const auto& c : cases) {
    // One outline for the whole path when solid; one for each dash when the pattern shows.
    PackedPath out(arena(), 10);
    StrokePathToOutline(ctx(), Params({2, 2}, 0, 2), kWideClip, *c.m, c.path->begin(),
                        c.path->end(), out);
    int outlines = 0;
    for (const PackedPathPoint& q : out) outlines += PackedPointKind(q) == kPointMove;
    if (c.solid) {
      EXPECT_EQ(outlines, 1) << c.what;
    } else {
      EXPECT_GE(outlines, 2) << c.what;
    }
  }
}

// A dash that turns a sharp corner just outside the extent keeps its join there: its miter
// reaches in although the dash's body and caps do not. The stroke draws the same inside the
// extent as it does under an extent that holds the whole path.
TEST_F(DashCurveTest, DashesTurningCornersOutsideKeepTheirJoins) {
  PackedPath lines(arena(), 10);
  PathBuilder(lines).Move(-40, 4).Line(-6, 10).Line(-40, 16);
  PackedPath curves(arena(), 10);
  PathBuilder(curves).Move(-40, 4).Curve(-30, 2, -20, 9, -6, 10).Curve(-20, 11, -30, 18, -40, 16);
  const struct {
    const char* what;
    const PackedPath* path;
  } cases[] = {{"lines", &lines}, {"curves", &curves}};
  StrokeParams p = Params({20, 5}, 0, 4);
  p.miter_limit = ToFixed(50);
  const IntRect small{0, 0, 20, 20};
  const IntRect large{-60, -60, 60, 60};
  for (const auto& c : cases) {
    const auto drain = [&](const IntRect& rect) {
      ArenaCheckpoint checkpoint(arena());
      CoverageSource* source = CreateStrokeCoverage(ctx(), MakePaintExtent(rect), c.path->begin(),
                                                    c.path->end(), p, kIdentityMatrix, nullptr);
      return testing::DrainCoverage(*source, small);
    };
    const std::vector<uint8_t> seen = drain(small);
    EXPECT_EQ(seen, drain(large)) << c.what;
    // The miter's tip, on the corner's line y = 10.
    EXPECT_NE(seen[10 * 20 + 1], 0) << c.what;
  }
}

// Gaps that the caps swallow leave a path of several segments one dash: it runs through the
// pieces of a curve and turns the corners between lines with their joins. Butt caps after a
// curve swallow no gap: the wedge a gap opens on the outside of a turn stays visible.
TEST_F(DashCurveTest, GapsTheCapsSwallowLeaveSeveralSegmentsOneDash) {
  const std::vector<StrokeSegment> circle = {QuarterCircle(0), QuarterCircle(1), QuarterCircle(2)};
  StrokeSegment first = Curve(Pt(0, 0), Pt(0, 0), Pt(0, 0), Pt(0, 0));
  first.curve = false;
  first.from_curve = false;
  std::vector<StrokeSegment> lines = {first, first, first};
  lines[0].p1 = lines[1].p0 = Pt(50, 0);
  lines[1].p1 = lines[2].p0 = Pt(50, 50);
  lines[2].p1 = Pt(0, 50);
  const struct {
    const char* what;
    const std::vector<StrokeSegment>* segments;
    int32_t cap;
    bool one_dash;
  } cases[] = {
      {"round caps along curves", &circle, kCapRound, true},
      {"butt caps along lines", &lines, kCapButt, true},
      {"butt caps along curves", &circle, kCapButt, false},
  };
  for (const auto& c : cases) {
    // Gaps of a thousandth of a unit: 1/250 pixel.
    StrokeParams p = Params({5, 0.001}, 0, 6);
    p.line_cap = c.cap;
    const std::vector<RecordedDash> dashes = Dash(*c.segments, false, p);
    if (!c.one_dash) {
      EXPECT_GT(dashes.size(), 10u) << c.what;
      continue;
    }
    ASSERT_EQ(dashes.size(), 1u) << c.what;
    ASSERT_EQ(dashes[0].segments.size(), c.segments->size()) << c.what;
    for (size_t i = 0; i < c.segments->size(); ++i) {
      const StrokeSegment& a = dashes[0].segments[i];
      const StrokeSegment& b = (*c.segments)[i];
      EXPECT_TRUE(a.p0 == b.p0 && a.c1 == b.c1 && a.c2 == b.c2 && a.p1 == b.p1 &&
                  a.vertex_flags == b.vertex_flags)
          << c.what << " segment " << i;
    }
  }
}

}  // namespace
}  // namespace scryva
