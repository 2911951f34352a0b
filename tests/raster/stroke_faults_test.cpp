// Inputs that once made strokes loop for minutes, read outside tables, or wrap their sums: a
// huge dash phase, a tiny or invisible dash period, thin round joins, products past 16.16.

#include <gtest/gtest.h>

#include <vector>

#include "raster/outline_emitter.h"
#include "raster/round_arc.h"
#include "raster/stroke_driver.h"
#include "raster/stroke_metrics.h"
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

class StrokeFaultsTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  // The work the stroke charged, counted from a full budget (the budget stops at 0, so the
  // count is exact below the full budget).
  int64_t WorkOf(const PackedPath& path, const StrokeParams& p, const IntRect& clip,
                 const FixedMatrix& m = kIdentityMatrix) {
    TaskScheduler& scheduler = ctx().Scheduler();
    scheduler.ChargeWorkBudget(scheduler.WorkBudget() - TaskScheduler::kWorkBudget);
    ArenaCheckpoint checkpoint(arena());
    PackedPath out(arena(), 10);
    StrokePathToOutline(ctx(), p, clip, m, path.begin(), path.end(), out);
    return TaskScheduler::kWorkBudget - scheduler.WorkBudget();
  }

  testing::TestEngine engine;
};

TEST_F(StrokeFaultsTest, DashWorkIsBoundedByWhatCanBeSeen) {
  PackedPath line(arena(), 10);
  PathBuilder(line).Move(-30000, 50).Line(30000, 50);
  PackedPath outside(arena(), 10);
  PathBuilder(outside).Move(-30000, 5000).Line(30000, 5000).Line(30000, 9000);
  // Turns of half a circle, one of them about the clip: at each turn the dashes fan out.
  PackedPath turns(arena(), 10);
  PathBuilder(turns).Move(-3000, 50).Curve(3000, 50, 3000, 3050, -3000, 3050)
      .Move(-3000, -1000).Curve(1000, -1000, 1000, 1100, -3000, 1100);
  // A loop that turns sharply under a shearing matrix, many thousand pixels wide.
  PackedPath loop(arena(), 10);
  PathBuilder(loop).Move(76, 0).Curve(0, 5120, 256, 22, 0, 0);
  const FixedMatrix shear{ToFixed(2), ToFixed(1024), ToFixed(256), 0, ToFixed(44), 0};
  const IntRect clip{0, 0, 100, 100};
  const struct {
    const char* what;
    const PackedPath* path;
    std::vector<double> dashes;
    double phase;
    int64_t most;
    double width = 2;
    FixedMatrix m = kIdentityMatrix;
    int32_t cap = kCapButt;
  } cases[] = {
      // 5/65536 units of period: solid, whatever the phase.
      {"tiny period", &line, {2.5 / 65536, 2.5 / 65536}, 32767, 10'000},
      // A period of 0.3 pixel over 60,000 units outside the clip: the pattern skips ahead.
      {"invisible segments", &outside, {0.15, 0.15}, 32767, 10'000},
      // A huge phase over a visible pattern costs no more than phase 0.
      {"huge phase", &line, {7, 3}, 32767, 200'000},
      // A stroke far wider than the clip: only the stripes crossing the clip can be seen,
      // not every one within its width of it.
      {"wide butt stroke", &line, {2, 2}, 0, 50'000, 20000},
      // Only the few dashes whose fan crosses the clip are walked, not all within the width.
      {"wide turning stroke", &turns, {2, 2}, 0, 120'000, 20000},
      {"sheared turning stroke", &loop, {1.0 / 512}, 3, 400'000, 2560, shear},
      // Every dash's square cap holds the clip: the first that does makes the coverage full.
      {"sheared square caps", &loop, {1.0 / 512}, 3, 400'000, 2560, shear, kCapSquare},
  };
  for (const auto& c : cases) {
    StrokeParams p(ctx());
    p.line_width = ToFixed(c.width);
    p.dash_count = static_cast<int32_t>(c.dashes.size());
    p.dash_lengths.Resize(c.dashes.size());
    for (size_t i = 0; i < c.dashes.size(); ++i) p.dash_lengths[i] = ToFixed(c.dashes[i]);
    p.dash_phase = ToFixed(c.phase);
    p.line_cap = c.cap;
    const int64_t work = WorkOf(*c.path, p, clip, c.m);
    EXPECT_GT(work, 0) << c.what;
    EXPECT_LT(work, c.most) << c.what;
  }
}

// A long miter limit leaves the stroke's cull box unbounded, but a dash of one straight piece
// has no join and is culled by its caps' reach alone: dashes just outside the extent whose caps
// and sides reach in must still be drawn as the same stroke under a larger extent draws them.
TEST_F(StrokeFaultsTest, DashesCulledByTheirCapsKeepWhatReachesIn) {
  PackedPath path(arena(), 10);
  // 1.5 units beyond the bottom and the left, and ending 1.5 units left of the extent.
  PathBuilder(path).Move(-10, 21.5).Line(30, 21.5).Move(-1.5, -10).Line(-1.5, 30)
      .Move(-32.5, 10).Line(-1.5, 10);
  StrokeParams p(ctx());
  p.line_width = ToFixed(4);
  p.line_cap = kCapSquare;
  p.line_join = kJoinMiter;
  p.miter_limit = ToFixed(2560);
  p.dash_count = 2;
  p.dash_lengths.Resize(2);
  p.dash_lengths[0] = ToFixed(3);
  p.dash_lengths[1] = ToFixed(7);
  p.dash_phase = ToFixed(0.5);
  const IntRect small{0, 0, 20, 20};
  const IntRect large{-40, -40, 60, 60};
  const auto drain = [&](const IntRect& rect) {
    CoverageSource* source = CreateStrokeCoverage(ctx(), MakePaintExtent(rect), path.begin(),
                                                  path.end(), p, kIdentityMatrix, nullptr);
    return testing::DrainCoverage(*source, small);
  };
  const std::vector<uint8_t> seen = drain(small);
  EXPECT_EQ(seen, drain(large));
  // The dashes over [-0.5, 2.5] of the first two lines and the last dash of the third, which
  // ends 1.5 units before the extent: sides and caps reach its last row and first column.
  EXPECT_NE(seen[19 * 20 + 1], 0);
  EXPECT_NE(seen[1 * 20], 0);
  EXPECT_NE(seen[10 * 20], 0);
}

// Dashes of wide strokes are walked only where they cross the clip along their segment or the
// chord of a piece of their curve, and where a curve turns, only where the fan of its dashes
// crosses the clip: under turned and sheared matrices, with every cap, what a small extent
// shows is what a large one draws there.
TEST_F(StrokeFaultsTest, WideDashesCulledAlongTheirSegmentKeepWhatReachesIn) {
  PackedPath path(arena(), 10);
  PathBuilder(path).Move(-200, -150).Line(260, 170).Move(-300, 40).Line(300, 10)
      .Move(30, -400).Line(-20, 400).Move(-250, 200).Curve(-50, -300, 150, 350, 280, -90)
      .Move(40, -300).Curve(-60, 20, 90, 30, -10, 320)
      // Turns about the clip and beside it, a hairpin, and an arc whose dashes fan out past
      // its centre over the clip, which lies beyond twice its radius: there the clip is seen
      // off the arc's chords.
      .Move(-100, -60).Curve(80, -60, 80, 84, -100, 84)
      .Move(90, -150).Curve(20, 250, 160, 250, 90, -150)
      .Move(-5.32, -98).Curve(2.38, -111.34, 21.62, -111.34, 29.32, -98);
  const FixedMatrix matrices[] = {
      kIdentityMatrix,
      {ToFixed(0.8), ToFixed(0.6), ToFixed(-0.6), ToFixed(0.8), ToFixed(5), ToFixed(-3)},
      {ToFixed(1), 0, ToFixed(1.7), ToFixed(0.5), 0, ToFixed(2)},
      {ToFixed(0.3), ToFixed(-1.1), ToFixed(0.9), ToFixed(0.2), ToFixed(9), ToFixed(11)},
  };
  const IntRect small{0, 0, 24, 24};
  const IntRect large{-300, -300, 324, 324};
  for (const FixedMatrix& m : matrices) {
    for (int32_t cap : {kCapButt, kCapRound, kCapSquare}) {
      for (double width : {40.0, 300.0}) {
        StrokeParams p(ctx());
        p.line_width = ToFixed(width);
        p.line_cap = cap;
        p.dash_count = 2;
        p.dash_lengths.Resize(2);
        p.dash_lengths[0] = ToFixed(3);
        p.dash_lengths[1] = ToFixed(5);
        const auto drain = [&](const IntRect& rect) {
          ArenaCheckpoint checkpoint(arena());
          CoverageSource* source = CreateStrokeCoverage(ctx(), MakePaintExtent(rect),
                                                        path.begin(), path.end(), p, m, nullptr);
          return testing::DrainCoverage(*source, small);
        };
        const std::vector<uint8_t> seen = drain(small);
        EXPECT_EQ(seen, drain(large)) << "cap " << cap << " width " << width << " m.a " << m.a;
      }
    }
  }
}

// Once one dash's shape holds the whole extent, the dashes after it are passed over: only a
// dash that holds it all may stop them. Here the first dash's caps hold all but a strip of the
// extent, which the next dash or the next subpath covers.
TEST_F(StrokeFaultsTest, DashesHoldingTheExtentStopOnlyWhenTheyHoldAllOfIt) {
  PackedPath path(arena(), 10);
  PathBuilder(path).Move(-10, 12).Line(200, 12).Move(22, -60).Line(22, 90);
  const struct {
    int32_t cap;
    double dash, gap;
  } cases[] = {{kCapSquare, 10, 45}, {kCapRound, 10, 30}, {kCapButt, 26, 10}, {kCapButt, 40, 10}};
  const FixedMatrix matrices[] = {
      kIdentityMatrix,
      {ToFixed(0.96), ToFixed(0.28), ToFixed(-0.28), ToFixed(0.96), ToFixed(3), ToFixed(-2)},
  };
  const IntRect small{0, 0, 24, 24};
  const IntRect large{-100, -100, 300, 124};
  for (const FixedMatrix& m : matrices) {
    for (const auto& c : cases) {
      StrokeParams p(ctx());
      p.line_width = ToFixed(40);
      p.line_cap = c.cap;
      p.dash_count = 2;
      p.dash_lengths.Resize(2);
      p.dash_lengths[0] = ToFixed(c.dash);
      p.dash_lengths[1] = ToFixed(c.gap);
      const auto drain = [&](const IntRect& rect) {
        ArenaCheckpoint checkpoint(arena());
        CoverageSource* source = CreateStrokeCoverage(ctx(), MakePaintExtent(rect), path.begin(),
                                                      path.end(), p, m, nullptr);
        return testing::DrainCoverage(*source, small);
      };
      EXPECT_EQ(drain(small), drain(large)) << "cap " << c.cap << " dash " << c.dash;
    }
  }
}

TEST_F(StrokeFaultsTest, ArcHandleFactorIndexIsClamped) {
  EXPECT_EQ(ArcHandleFactor(0), 36194);
  EXPECT_EQ(ArcHandleFactor(128), 0);
  EXPECT_EQ(ArcHandleFactor(-1'000'000), 36194);
  EXPECT_EQ(ArcHandleFactor(1'000'000), 0);
  // A radius of 1/65536: r^2 is 0 in 16.16; the cosine in 64 bits still finds the table.
  PackedPath out(arena(), 10);
  OutlineEmitter emitter(out);
  emitter.MoveTo({1, 0});
  EmitRoundArc(emitter, {0, 0}, {1, 0}, {0, 0}, {0, 1}, 1, false);
  emitter.Flush();
  emitter.Flush();
  EXPECT_EQ(out.Count(), 4u);
}

TEST_F(StrokeFaultsTest, ProductsSaturateInsteadOfWrapping) {
  StrokeParams p(ctx());
  // 2,000 units mitered at 10: the cull box grows by 40,000, past 16.16, and must not wrap
  // inward.
  p.line_width = ToFixed(2000);
  const FixedRect box = StrokeCullBounds(p, p.line_width, {0, 0, 100, 100}, kIdentityMatrix);
  EXPECT_LE(box.x0, 0);
  EXPECT_LE(box.y0, 0);
  EXPECT_GE(box.x1, ToFixed(100));
  EXPECT_GE(box.y1, ToFixed(100));
  // So the stroke is drawn: the clip lies inside it.
  PackedPath line(arena(), 10);
  PathBuilder(line).Move(-500, 50).Line(600, 50).Line(600, 900);
  ArenaCheckpoint checkpoint(arena());
  const IntRect area{0, 0, 100, 100};
  CoverageSource* source = CreateStrokeCoverage(ctx(), MakePaintExtent(area), line.begin(),
                                                line.end(), p, kIdentityMatrix, nullptr);
  EXPECT_EQ(testing::DrainCoverage(*source, area), std::vector<uint8_t>(100 * 100, 255));
}

TEST_F(StrokeFaultsTest, NegativeWidthsOfSaturatedDeviceWidthAdjustToZero) {
  StrokeParams p(ctx());
  p.line_width = ToFixed(-30000);
  const FixedMatrix doubling{2 * kFixedOne, 0, 0, 2 * kFixedOne, 0, 0};
  // -60,000 device pixels saturate; taking the quarter pixel off must not wrap them positive.
  const AdjustedWidth width = AdjustedLineWidth(p, doubling);
  EXPECT_EQ(width.user, 0);
  EXPECT_EQ(width.device, 0);
}

TEST_F(StrokeFaultsTest, OffsetsNearTheCoordinateLimitSaturate) {
  // Offsets past 32,767 units clamp instead of wrapping to the other side of the plane.
  PackedPath edge(arena(), 10);
  PathBuilder(edge).Move(32000, 10).Line(32760, 10).Line(32760, 32700).Close();
  StrokeParams p(ctx());
  p.line_width = ToFixed(60);
  p.line_join = kJoinRound;
  ArenaCheckpoint checkpoint(arena());
  PackedPath out(arena(), 10);
  const FixedMatrix shift{kFixedOne, 0, 0, kFixedOne, ToFixed(-32700), 0};
  StrokePathToOutline(ctx(), p, {0, 0, 100, 100}, shift, edge.begin(), edge.end(), out);
  const FixedRect bounds = PackedPathBounds(out.begin(), out.end());
  EXPECT_GT(bounds.x0, ToFixed(31900));
  EXPECT_LT(bounds.y0, ToFixed(0));
}

}  // namespace
}  // namespace scryva

namespace scryva {
namespace {

// A stroke 28,518 units wide is computed at a scale of 16,384 (the largest the matrix's 2.0
// allows). Its clip maps to about x = -14,865: grown by the width before the scale divides it,
// the box would run past the 16.16 range and lose its lower sides, and every dash far to the
// left would be walked.
TEST_F(StrokeFaultsTest, WideStrokeBoxesKeepTheirSidesAtTheScale) {
  StrokeParams p(ctx());
  p.line_width = ToFixed(28518);
  const FixedMatrix m{2 * kFixedOne, 0, 0, 2 * kFixedOne, ToFixed(29753), ToFixed(24421)};
  const StrokeMetrics metrics(ctx(), p, IntRect{0, 0, 48, 48}, m);
  ASSERT_NEAR(metrics.scale, ToFixed(16384), 1);
  // The clip at the scale lies about x -0.91, y -0.745; the width there is about 1.74.
  EXPECT_GT(metrics.cap_cull.x0, ToFixed(-2.8));
  EXPECT_LT(metrics.cap_cull.x0, ToFixed(-2.5));
  EXPECT_GT(metrics.cap_cull.y0, ToFixed(-2.6));
  EXPECT_LT(metrics.cap_cull.x1, ToFixed(1));
  // Grown by 20 widths for the miters of limit 10.
  EXPECT_GT(metrics.cull.x0, ToFixed(-40));
  EXPECT_LT(metrics.cull.x0, ToFixed(-30));
}

}  // namespace
}  // namespace scryva
