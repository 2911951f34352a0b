// Compositing fills: 1,000 rectangles of alpha 0.5 on a 1,000 x 1,000 page, per blend mode
// (Normal and the eleven), drawn through our page painter and written to a 32-bit bitmap,
// beside cairo filling the same rectangles with the matching operators on an ARGB32 surface,
// in the same run. Then the output step alone: the page to RGB565 beside cairo painting an
// ARGB32 surface onto an RGB16_565 one.

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_timer.h"
#include "platform/services.h"
#include "raster/blend_formulas.h"
#include "raster/color_space.h"
#include "raster/device_output.h"
#include "raster/fill_stage.h"
#include "raster/group_painter.h"
#include "raster/memory_bitmap.h"
#include "raster/packed_path.h"
#include "runtime/arena.h"
#include "runtime/counted_handle.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace {

using namespace scryva;

constexpr int kPage = 1000;
constexpr int kShapes = 1000;
constexpr int kRepeats = 3;

class BenchRgbSpace final : public ColorSpace {
 public:
  explicit BenchRgbSpace(EngineContext& ctx) : ColorSpace(ctx) { SetComponentCount(3); }
  bool Equals(const ColorSpace& other) const override { return &other == this; }
  ColorConverter* CreateSampleConverter(ColorSpace&, int32_t, int32_t, bool) override {
    return nullptr;
  }
  ColorConverter* CreateValueConverter(ColorSpace&, int32_t, int32_t, bool) override {
    return nullptr;
  }
};

struct Rect {
  double x0, y0, x1, y1;
  uint8_t colour[3];
};

std::vector<Rect> RandomRects(double& pixels) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Rect> rects;
  pixels = 0;
  for (int i = 0; i < kShapes; ++i) {
    const double w = 10 + 140 * unit(random);
    const double h = 10 + 140 * unit(random);
    const double x = unit(random) * (kPage - w);
    const double y = unit(random) * (kPage - h);
    rects.push_back({x, y, x + w, y + h,
                     {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                      static_cast<uint8_t>(random())}});
    pixels += w * h;
  }
  return rects;
}

Fixed ToFixed(double v) { return static_cast<Fixed>(v * 65536.0); }

cairo_operator_t CairoOperator(int32_t mode) {
  static constexpr cairo_operator_t kOperators[] = {
      CAIRO_OPERATOR_OVER,        CAIRO_OPERATOR_MULTIPLY,   CAIRO_OPERATOR_SCREEN,
      CAIRO_OPERATOR_OVERLAY,     CAIRO_OPERATOR_DARKEN,     CAIRO_OPERATOR_LIGHTEN,
      CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN, CAIRO_OPERATOR_HARD_LIGHT,
      CAIRO_OPERATOR_SOFT_LIGHT,  CAIRO_OPERATOR_DIFFERENCE, CAIRO_OPERATOR_EXCLUSION};
  return kOperators[mode];
}

const char* kModeNames[] = {"Normal",     "Multiply",  "Screen",    "Overlay",
                            "Darken",     "Lighten",   "ColorDodge", "ColorBurn",
                            "HardLight",  "SoftLight", "Difference", "Exclusion"};

}  // namespace

int main(int argc, char** argv) {
  // An optional mode number (0 Normal, 1 to 11) runs that mode alone, for profiling.
  const int32_t only = argc > 1 ? std::atoi(argv[1]) : -1;
  platform::SystemServices services;
  auto ctx_holder = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_holder;
  CountedHandle<BenchRgbSpace> space = MakeCounted<BenchRgbSpace>(ctx, ctx);
  Arena& arena = ctx.CurrentTask().TransientArena();
  double pixels = 0;
  const std::vector<Rect> rects = RandomRects(pixels);
  const PaintExtent extent = MakePaintExtent({0, 0, kPage, kPage});
  MemoryBitmap bgrx(kRasterBgrx32, kPage, kPage);
  MemoryBitmap rgb565(kRasterRgb565, kPage, kPage);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPage, kPage);
  cairo_t* cr = cairo_create(surface);

  std::printf("%d rectangles of alpha 0.5, 10 to 150 px, %.1f Mpx painted per page\n", kShapes,
              pixels / 1e6);
  std::printf("%-12s %12s %12s %8s\n", "mode", "ours Mpx/s", "cairo Mpx/s", "ratio");
  for (int32_t mode = 0; mode < 12; ++mode) {
    if (only >= 0 && mode != only) continue;
    const double ours = bench::BestSeconds(kRepeats, [&] {
      ArenaCheckpoint checkpoint(arena);
      GroupPainter* page = CreatePageGroupPainter(ctx, extent, *space);
      for (const Rect& r : rects) {
        ArenaCheckpoint per_shape(arena);
        PackedPath path(arena, 8);
        path.AppendPoint(ToFixed(r.x0), ToFixed(r.y0), kPointMove);
        path.AppendPoint(ToFixed(r.x1), ToFixed(r.y0), kPointLine);
        path.AppendPoint(ToFixed(r.x1), ToFixed(r.y1), kPointLine);
        path.AppendPoint(ToFixed(r.x0), ToFixed(r.y1), kPointLine);
        path.AppendPoint(0, 0, kPointClose);
        FillPathInto(ctx, *page, path.begin(), path.end(), kIdentityMatrix, false, r.colour,
                     kFixedHalf, mode);
      }
      DrawBufferToTarget(bgrx.Target(), ctx, {}, extent, nullptr, {},
                         *page->ResultSource(extent), 0);
    });
    const double theirs = bench::BestSeconds(kRepeats, [&] {
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr);
      cairo_set_operator(cr, CairoOperator(mode));
      for (const Rect& r : rects) {
        cairo_set_source_rgba(cr, r.colour[0] / 255.0, r.colour[1] / 255.0,
                              r.colour[2] / 255.0, 0.5);
        cairo_rectangle(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        cairo_fill(cr);
      }
      cairo_surface_flush(surface);
    });
    std::printf("%-12s %12.1f %12.1f %8.2f\n", kModeNames[mode], pixels / ours / 1e6,
                pixels / theirs / 1e6, theirs / ours);
  }

  // The output step alone.
  const double page_pixels = static_cast<double>(kPage) * kPage;
  double ours = 0;
  {
    ArenaCheckpoint checkpoint(arena);
    GroupPainter* page = CreatePageGroupPainter(ctx, extent, *space);
    ours = bench::BestSeconds(kRepeats * 3, [&] {
      DrawBufferToTarget(rgb565.Target(), ctx, {}, extent, nullptr, {},
                         *page->ResultSource(extent), 0);
    });
  }
  cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, kPage, kPage);
  cairo_t* to_screen = cairo_create(screen);
  const double theirs = bench::BestSeconds(kRepeats * 3, [&] {
    cairo_set_operator(to_screen, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(to_screen, surface, 0, 0);
    cairo_paint(to_screen);
    cairo_surface_flush(screen);
  });
  std::printf("%-12s %12.1f %12.1f %8.2f   (page to RGB565, dithered / cairo undithered)\n",
              "output", page_pixels / ours / 1e6, page_pixels / theirs / 1e6, theirs / ours);
  cairo_destroy(to_screen);
  cairo_surface_destroy(screen);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return 0;
}
