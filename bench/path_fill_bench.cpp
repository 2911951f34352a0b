// Filling random paths with anti-aliasing: our coverage sources drained into a one-byte
// target beside cairo filling the same paths into an A8 surface, in the same run. Two sets:
// page paths of 10 to 300 pixels as fills draw them, and glyph-sized outlines of 6 to 40 pixels
// as glyphs draw them, both on the 16 x 16 grid; the glyph outlines also as glyph bitmaps draw
// them, by exact area coverage (its bytes written over the target).

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "bench/coverage_drain.h"
#include "platform/services.h"
#include "raster/area_coverage.h"
#include "raster/coverage_source.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace {

using namespace scryva;

constexpr int kTarget = 1000;
constexpr int kPaths = 10000;
constexpr int kRepeats = 3;

struct Op {
  PathPointKind kind;
  double x, y;
};

// A closed random shape inside a box of `size` pixels: a polygon, or a ring of curves.
std::vector<Op> RandomShape(std::mt19937& random, double min_size, double max_size) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double size = min_size + (max_size - min_size) * unit(random);
  const double x0 = unit(random) * (kTarget - size);
  const double y0 = unit(random) * (kTarget - size);
  const int vertices = 3 + static_cast<int>(unit(random) * 8);
  const bool curves = unit(random) < 0.5;
  std::vector<Op> ops;
  const auto point = [&] {
    return std::pair<double, double>{x0 + unit(random) * size, y0 + unit(random) * size};
  };
  auto [sx, sy] = point();
  ops.push_back({kPointMove, sx, sy});
  for (int i = 1; i < vertices; ++i) {
    if (curves) {
      for (int k = 0; k < 3; ++k) {
        auto [x, y] = point();
        ops.push_back({kPointCurve, x, y});
      }
    } else {
      auto [x, y] = point();
      ops.push_back({kPointLine, x, y});
    }
  }
  ops.push_back({kPointClose, 0, 0});
  return ops;
}

Fixed ToFixed(double v) { return static_cast<Fixed>(std::lround(v * 65536)); }

void AddCairoPath(cairo_t* cr, const std::vector<Op>& ops) {
  cairo_new_path(cr);
  for (size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    switch (op.kind) {
      case kPointMove:
        cairo_move_to(cr, op.x, op.y);
        break;
      case kPointLine:
        cairo_line_to(cr, op.x, op.y);
        break;
      case kPointCurve:
        cairo_curve_to(cr, op.x, op.y, ops[i + 1].x, ops[i + 1].y, ops[i + 2].x, ops[i + 2].y);
        i += 2;
        break;
      case kPointClose:
        cairo_close_path(cr);
        break;
    }
  }
}

void RunSet(EngineContext& ctx, const char* name, double min_size, double max_size, bool glyph) {
  std::mt19937 random(2024);
  std::vector<std::vector<Op>> shapes;
  for (int i = 0; i < kPaths; ++i) shapes.push_back(RandomShape(random, min_size, max_size));
  Arena& arena = ctx.CurrentTask().TransientArena();
  const PaintExtent extent = MakePaintExtent({0, 0, kTarget, kTarget});

  // Prepared outside the timing: packed paths and glyph points of every shape.
  std::vector<std::vector<PackedPathPoint>> packed(shapes.size());
  std::vector<std::vector<WidePathPoint>> wide(shapes.size());
  for (size_t i = 0; i < shapes.size(); ++i) {
    for (const Op& op : shapes[i]) {
      packed[i].push_back(PackPathPoint(ToFixed(op.x), ToFixed(op.y), op.kind));
      wide[i].push_back(MakeWidePathPoint(ToFixed(op.x), ToFixed(op.y), op.kind));
    }
  }
  std::vector<uint8_t> target(static_cast<size_t>(kTarget) * kTarget);
  size_t covered = 0;
  const double ours = bench::BestSeconds(kRepeats, [&] {
    covered = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
      ArenaCheckpoint checkpoint(arena);
      CoverageSource* source;
      if (glyph) {
        source = CreateGlyphCoverage(ctx, extent, wide[i], kIdentityMatrix, nullptr, false);
      } else {
        PackedPath* path = arena.New<PackedPath>(arena, 64);
        for (const PackedPathPoint& p : packed[i]) path->AppendPoint(p);
        source = CreatePathCoverage(ctx, extent, path->begin(), path->end(), kIdentityMatrix,
                                    nullptr, false);
      }
      covered += bench::DrainCoverage(*source, source->bounds, target.data(), kTarget);
    }
  });
  size_t area_covered = 0;
  const double area = !glyph ? 0 : bench::BestSeconds(kRepeats, [&] {
    area_covered = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
      ArenaCheckpoint checkpoint(arena);
      const AreaCoverage coverage(ctx, extent.rect, wide[i], kIdentityMatrix, false);
      const IntRect b = coverage.Bounds();
      if (RectIsEmpty(b)) continue;
      coverage.WriteBytes(target.data() + static_cast<size_t>(b.y0) * kTarget + b.x0, kTarget);
      area_covered += static_cast<size_t>(b.x1 - b.x0) * static_cast<size_t>(b.y1 - b.y0);
    }
  });
  bench::KeepAlive(target[kTarget * kTarget / 2]);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kTarget, kTarget);
  cairo_t* cr = cairo_create(surface);
  const double theirs = bench::BestSeconds(kRepeats, [&] {
    for (const std::vector<Op>& ops : shapes) {
      AddCairoPath(cr, ops);
      cairo_fill(cr);
    }
    cairo_surface_flush(surface);
  });
  cairo_destroy(cr);
  cairo_surface_destroy(surface);

  std::printf("%s (%d paths)\n", name, kPaths);
  bench::PrintRate("  ours: paths", kPaths, ours);
  bench::PrintRate("  cairo: paths", kPaths, theirs);
  std::printf("  %-42s %14.1f\n", "ours: covered Mpx/s", covered / ours / 1e6);
  std::printf("  %-42s %14.1f\n", "cairo: covered Mpx/s (same pixels)", covered / theirs / 1e6);
  bench::PrintRatio("  speed ratio ours / cairo", theirs, ours);
  if (glyph) {
    bench::PrintRate("  ours, area coverage: paths", kPaths, area);
    std::printf("  %-42s %14.1f\n", "ours, area coverage: bounds Mpx/s", area_covered / area / 1e6);
    bench::PrintRatio("  speed ratio area coverage / cairo", theirs, area);
  }
}

}  // namespace

// With an argument "paths" or "glyphs", only that set runs.
int main(int argc, char** argv) {
  platform::SystemServices services;
  auto ctx = EngineContext::Create(nullptr, services.Get());
  const std::string only = argc > 1 ? argv[1] : "";
  if (only.empty() || only == "paths") {
    RunSet(*ctx, "page paths, 10 to 300 px, 16 x 16 grid", 10, 300, false);
  }
  if (only.empty() || only == "glyphs") {
    RunSet(*ctx, "glyph outlines, 6 to 40 px, 16 x 16 grid", 6, 40, true);
  }
  return 0;
}
