// Our coverage against cairo's on the same random shapes: the same pixels are wholly inside
// and wholly outside, ours is never visibly lighter, and the cells that edges touch add no
// more than a bounded amount to the covered area.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "raster/coverage_source.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/cairo_reference.h"
#include "tests/support/coverage_raster.h"
#include "tests/support/path_builder.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::CairoFill;
using testing::DrainCoverage;
using testing::PathBuilder;
using testing::ReferenceOp;
using testing::ReferenceOps;

constexpr int kSize = 64;

struct Segment {
  double x0, y0, x1, y1;
};

// The path as straight segments (curves in 64 steps), closing every subpath.
std::vector<Segment> Outline(const std::vector<ReferenceOp>& ops) {
  std::vector<Segment> out;
  double sx = 0, sy = 0, cx = 0, cy = 0;
  bool open = false;
  const auto close = [&] {
    if (open && (cx != sx || cy != sy)) out.push_back({cx, cy, sx, sy});
    cx = sx;
    cy = sy;
  };
  for (const ReferenceOp& op : ops) {
    switch (op.kind) {
      case ReferenceOp::kMove:
        close();
        sx = cx = op.x[0];
        sy = cy = op.y[0];
        open = true;
        break;
      case ReferenceOp::kLine:
        out.push_back({cx, cy, op.x[0], op.y[0]});
        cx = op.x[0];
        cy = op.y[0];
        break;
      case ReferenceOp::kCurve:
        for (int i = 1; i <= 64; ++i) {
          const double t = i / 64.0, u = 1 - t;
          const double x = u * u * u * cx + 3 * u * u * t * op.x[0] + 3 * u * t * t * op.x[1] +
                           t * t * t * op.x[2];
          const double y = u * u * u * cy + 3 * u * u * t * op.y[0] + 3 * u * t * t * op.y[1] +
                           t * t * t * op.y[2];
          const Segment s{out.empty() || i == 1 ? cx : out.back().x1,
                          out.empty() || i == 1 ? cy : out.back().y1, x, y};
          out.push_back(s);
        }
        cx = op.x[2];
        cy = op.y[2];
        break;
      case ReferenceOp::kClose:
        close();
        break;
    }
  }
  close();
  return out;
}

double DistanceToSegment(double px, double py, const Segment& s) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double length2 = dx * dx + dy * dy;
  double t = length2 == 0 ? 0 : ((px - s.x0) * dx + (py - s.y0) * dy) / length2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (s.x0 + t * dx), py - (s.y0 + t * dy));
}

class CairoComparisonTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  std::vector<uint8_t> Ours(const PackedPath& path, bool even_odd) {
    ArenaCheckpoint checkpoint(arena());
    CoverageSource* source =
        CreatePathCoverage(ctx(), MakePaintExtent({0, 0, kSize, kSize}), path.begin(),
                           path.end(), kIdentityMatrix, nullptr, even_odd);
    return DrainCoverage(*source, {0, 0, kSize, kSize});
  }

  // The first two promises, for one path and rule.
  void Compare(const PackedPath& path, bool even_odd, const char* what, int seed) {
    const std::vector<uint8_t> ours = Ours(path, even_odd);
    const std::vector<ReferenceOp> ops = ReferenceOps(path);
    const std::vector<uint8_t> theirs = CairoFill(kSize, kSize, ops, even_odd);
    const std::vector<Segment> outline = Outline(ops);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const uint8_t a = ours[y * kSize + x];
        const uint8_t b = theirs[y * kSize + x];
        EXPECT_GE(a + 20, b) << what << " seed " << seed << " at " << x << "," << y;
        double nearest = 1e9;
        for (const Segment& s : outline) {
          nearest = std::min(nearest, DistanceToSegment(x + 0.5, y + 0.5, s));
        }
        // More than a pixel from every edge: the pixel's square is that far from them.
        if (nearest > 1.75) {
          EXPECT_TRUE(a == 0 || a == 255) << what << " seed " << seed << " at " << x << "," << y;
          EXPECT_EQ(a, b) << what << " seed " << seed << " at " << x << "," << y;
        }
      }
    }
  }

  testing::TestEngine engine;
};

TEST_F(CairoComparisonTest, RandomPolygonsBothRules) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> coordinate(3, kSize - 3);
  for (int seed = 0; seed < 40; ++seed) {
    PackedPath path(arena(), 16);
    PathBuilder builder(path);
    const int vertices = 3 + seed % 9;
    builder.Move(coordinate(random), coordinate(random));
    for (int i = 1; i < vertices; ++i) builder.Line(coordinate(random), coordinate(random));
    builder.Close();
    Compare(path, false, "polygon nonzero", seed);
    Compare(path, true, "polygon even-odd", seed);
  }
}

TEST_F(CairoComparisonTest, RandomCurvesBothRules) {
  std::mt19937 random(99);
  std::uniform_real_distribution<double> coordinate(3, kSize - 3);
  for (int seed = 0; seed < 30; ++seed) {
    PackedPath path(arena(), 16);
    PathBuilder builder(path);
    builder.Move(coordinate(random), coordinate(random));
    for (int i = 0; i < 2 + seed % 3; ++i) {
      builder.Curve(coordinate(random), coordinate(random), coordinate(random),
                    coordinate(random), coordinate(random), coordinate(random));
    }
    builder.Close();
    Compare(path, false, "curves nonzero", seed);
    Compare(path, true, "curves even-odd", seed);
  }
}

// Signed area by Green's theorem over the outline: exact for polygons and, with 64 steps per
// curve, within 1e-3 for these curves.
double OutlineArea(const std::vector<Segment>& outline) {
  double twice = 0;
  for (const Segment& s : outline) twice += s.x0 * s.y1 - s.x1 * s.y0;
  return std::abs(twice / 2);
}

TEST_F(CairoComparisonTest, TouchedCellsAddABoundedArea) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> radius(6, 28);
  std::uniform_real_distribution<double> jitter(0, 1);
  for (int seed = 0; seed < 40; ++seed) {
    PackedPath path(arena(), 16);
    PathBuilder builder(path);
    const bool curves = seed % 2 == 1;
    const int vertices = 3 + seed % 10;
    // Star-shaped: increasing angles, so the outline never crosses itself.
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < vertices; ++i) {
      const double angle = (i + 0.8 * jitter(random)) * 2 * M_PI / vertices;
      const double r = radius(random);
      points.push_back({32 + r * std::cos(angle), 32 + r * std::sin(angle)});
    }
    builder.Move(points[0].first, points[0].second);
    for (int i = 1; i <= vertices; ++i) {
      const auto& to = points[i % vertices];
      if (curves) {
        // Control points on the chord keep the outline simple.
        const auto& from = points[i - 1];
        builder.Curve(from.first + (to.first - from.first) / 3,
                      from.second + (to.second - from.second) / 3,
                      from.first + 2 * (to.first - from.first) / 3,
                      from.second + 2 * (to.second - from.second) / 3, to.first, to.second);
      } else {
        builder.Line(to.first, to.second);
      }
    }
    builder.Close();
    const std::vector<ReferenceOp> ops = ReferenceOps(path);
    const std::vector<Segment> outline = Outline(ops);
    double manhattan = 0;
    for (const Segment& s : outline) manhattan += std::abs(s.x1 - s.x0) + std::abs(s.y1 - s.y0);
    double total = 0;
    for (uint8_t v : Ours(path, false)) total += v / 255.0;
    const double exact = OutlineArea(outline);
    EXPECT_GE(total, exact - 0.5) << "seed " << seed;
    EXPECT_LE(total - exact, manhattan / 4 + vertices / 8.0) << "seed " << seed;
  }
}

}  // namespace
}  // namespace scryva
