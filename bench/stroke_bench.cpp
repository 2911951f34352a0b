// Stroking random open curves and polylines: our stroke coverage drained into a one-byte
// 1,000 x 1,000 target beside cairo stroking the same paths into an A8 surface, in the same
// run. Widths 0.5 to 20 pixels, every join and cap; solid and dashed strokes are timed apart.
// A third set dashes wide strokes into thousands of quarter-pixel dashes each, so every
// coverage row holds thousands of overlapping dash edges. A fourth strokes curves over 90 units
// wide under a scale of 0.1 (10 to 40 pixels), whose offsets are fitted cubics.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_timer.h"
#include "bench/coverage_drain.h"
#include "platform/services.h"
#include "raster/stroke_driver.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace {

using namespace scryva;

constexpr int kTarget = 1000;
constexpr int kStrokes = 10000;
constexpr int kRepeats = 3;

struct Op {
  PathPointKind kind;
  double x, y;
};

struct RandomStroke {
  std::vector<Op> ops;
  double width;
  int cap;
  int join;
  std::vector<double> dashes;
  double phase;
};

enum class Dashing { kSolid, kDashed, kMany, kWide };

// The wide set's user space: ten units to the pixel.
constexpr double kWideScale = 0.1;

RandomStroke MakeStroke(std::mt19937& random, Dashing dashing) {
  std::uniform_real_distribution<double> unit(0, 1);
  RandomStroke s;
  const double size = 20 + 180 * unit(random);
  const double x0 = 20 + unit(random) * (kTarget - size - 40);
  const double y0 = 20 + unit(random) * (kTarget - size - 40);
  const auto point = [&] {
    return std::pair<double, double>{x0 + unit(random) * size, y0 + unit(random) * size};
  };
  auto [sx, sy] = point();
  s.ops.push_back({kPointMove, sx, sy});
  const bool curves = dashing == Dashing::kWide || unit(random) < 0.5;
  const int pieces = 2 + static_cast<int>(unit(random) * 5);
  for (int i = 0; i < pieces; ++i) {
    for (int k = 0; k < (curves ? 3 : 1); ++k) {
      auto [x, y] = point();
      s.ops.push_back({curves ? kPointCurve : kPointLine, x, y});
    }
  }
  s.width = 0.5 + 19.5 * unit(random);
  s.cap = static_cast<int>(unit(random) * 3);
  s.join = static_cast<int>(unit(random) * 3);
  if (dashing == Dashing::kDashed) {
    s.dashes = {2 + 10 * unit(random), 2 + 8 * unit(random)};
    s.phase = 10 * unit(random);
  } else if (dashing == Dashing::kMany) {
    s.width = 10 + 10 * unit(random);
    s.dashes = {0.25, 0.25};
    s.phase = unit(random);
  } else if (dashing == Dashing::kWide) {
    s.width = (10 + 30 * unit(random)) / kWideScale;
    for (Op& op : s.ops) {
      op.x /= kWideScale;
      op.y /= kWideScale;
    }
  }
  return s;
}

Fixed ToFixed(double v) { return static_cast<Fixed>(std::lround(v * 65536)); }

void CairoStroke(cairo_t* cr, const RandomStroke& s) {
  cairo_new_path(cr);
  for (size_t i = 0; i < s.ops.size(); ++i) {
    const Op& op = s.ops[i];
    if (op.kind == kPointMove) {
      cairo_move_to(cr, op.x, op.y);
    } else if (op.kind == kPointLine) {
      cairo_line_to(cr, op.x, op.y);
    } else {
      cairo_curve_to(cr, op.x, op.y, s.ops[i + 1].x, s.ops[i + 1].y, s.ops[i + 2].x,
                     s.ops[i + 2].y);
      i += 2;
    }
  }
  cairo_set_line_width(cr, s.width);
  cairo_set_line_cap(cr, static_cast<cairo_line_cap_t>(s.cap));
  cairo_set_line_join(cr, static_cast<cairo_line_join_t>(s.join));
  cairo_set_dash(cr, s.dashes.data(), static_cast<int>(s.dashes.size()), s.phase);
  cairo_stroke(cr);
}

void RunSet(EngineContext& ctx, const char* name, Dashing dashing, int count) {
  std::mt19937 random(76 + static_cast<unsigned>(dashing));
  std::vector<RandomStroke> strokes;
  for (int i = 0; i < count; ++i) strokes.push_back(MakeStroke(random, dashing));
  Arena& arena = ctx.CurrentTask().TransientArena();
  const PaintExtent extent = MakePaintExtent({0, 0, kTarget, kTarget});
  std::vector<std::vector<PackedPathPoint>> packed(strokes.size());
  for (size_t i = 0; i < strokes.size(); ++i) {
    for (const Op& op : strokes[i].ops) {
      packed[i].push_back(PackPathPoint(ToFixed(op.x), ToFixed(op.y), op.kind));
    }
  }
  std::vector<uint8_t> target(static_cast<size_t>(kTarget) * kTarget);
  size_t covered = 0;
  const double scale = dashing == Dashing::kWide ? kWideScale : 1;
  const FixedMatrix m{ToFixed(scale), 0, 0, ToFixed(scale), 0, 0};
  const double ours = bench::BestSeconds(kRepeats, [&] {
    covered = 0;
    for (size_t i = 0; i < strokes.size(); ++i) {
      const RandomStroke& s = strokes[i];
      ArenaCheckpoint checkpoint(arena);
      PackedPath* path = arena.New<PackedPath>(arena, 64);
      for (const PackedPathPoint& p : packed[i]) path->AppendPoint(p);
      StrokeParams params(ctx);
      params.line_width = ToFixed(s.width);
      params.line_cap = s.cap;
      params.line_join = s.join;
      params.dash_count = static_cast<int32_t>(s.dashes.size());
      params.dash_lengths.Resize(s.dashes.size());
      for (size_t k = 0; k < s.dashes.size(); ++k) params.dash_lengths[k] = ToFixed(s.dashes[k]);
      params.dash_phase = ToFixed(s.phase);
      CoverageSource* source = CreateStrokeCoverage(ctx, extent, path->begin(), path->end(),
                                                    params, m, nullptr);
      const IntRect inside = IntersectRect(source->bounds, IntRect{0, 0, kTarget, kTarget});
      covered += bench::DrainCoverage(*source, inside, target.data(), kTarget);
    }
  });
  bench::KeepAlive(target[kTarget * kTarget / 2]);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kTarget, kTarget);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  const double theirs = bench::BestSeconds(kRepeats, [&] {
    for (const RandomStroke& s : strokes) CairoStroke(cr, s);
    cairo_surface_flush(surface);
  });
  cairo_destroy(cr);
  cairo_surface_destroy(surface);

  std::printf("%s (%d strokes)\n", name, count);
  bench::PrintRate("  ours: strokes", count, ours);
  bench::PrintRate("  cairo: strokes", count, theirs);
  std::printf("  %-42s %14.1f\n", "ours: covered Mpx/s", covered / ours / 1e6);
  bench::PrintRatio("  speed ratio ours / cairo", theirs, ours);
}

}  // namespace

int main() {
  platform::SystemServices services;
  auto ctx = EngineContext::Create(nullptr, services.Get());
  RunSet(*ctx, "solid strokes, 0.5 to 20 px", Dashing::kSolid, kStrokes);
  RunSet(*ctx, "dashed strokes, 0.5 to 20 px", Dashing::kDashed, kStrokes);
  RunSet(*ctx, "wide curves, 100 to 400 units at scale 0.1", Dashing::kWide, kStrokes);
  RunSet(*ctx, "many-dash strokes, 0.25 px dashes, 10 to 20 px", Dashing::kMany, kStrokes / 50);
  return 0;
}
