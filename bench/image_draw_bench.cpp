// Drawing an image: a 2,000 x 2,000 RGB image drawn to 500, 2,000 and 4,000 pixels square,
// straight and turned 30 degrees, in filter modes 0, 2, 3 and 7 through our whole image path
// (plan, pipeline with its averaging, filtered rows, compositing over the page), beside cairo
// painting the same image onto an ARGB32 surface with NEAREST, BILINEAR, GOOD and BEST, in the
// same run. Prints output megapixels per second of our image rows alone (plan, pipeline and
// sampled rows) and of the whole draw, cairo's, and our rates over cairo's per pair (above 1:
// faster). The page, like cairo's target, is made once outside the timed draws. A mode, then a
// side and an angle in degrees, may be given on the command line to run those cases only.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_timer.h"
#include "platform/services.h"
#include "raster/blend_formulas.h"
#include "raster/color_space.h"
#include "raster/group_painter.h"
#include "raster/image_paint_source.h"
#include "raster/image_pipeline.h"
#include "raster/image_plan.h"
#include "raster/image_samples.h"
#include "runtime/arena.h"
#include "runtime/counted_handle.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace {

using namespace scryva;

constexpr int kSource = 2000;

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

Fixed ToFixed(double v) { return static_cast<Fixed>(std::lround(v * 65536)); }

// The image square of `side` pixels turned by `angle` about the page's top-left corner, as
// cairo_rotate then cairo_scale place it.
FixedMatrix UnitMatrix(int side, double angle) {
  const double c = std::cos(angle) * side, s = std::sin(angle) * side;
  // Unit (0, 1) is the top-left corner (0, 0); unit (1, 1) the top-right (c, s).
  return {ToFixed(c), ToFixed(s), ToFixed(s), ToFixed(-c), ToFixed(-s), ToFixed(c)};
}

// With `composite`, the whole draw onto the page; without, the image rows only (plan,
// pipeline and every row of samples the paint source makes).
double OurSeconds(EngineContext& ctx, ColorSpace& space, const ImageRecord& image,
                  const std::vector<uint8_t>& packed, int side, double angle, int mode,
                  bool composite) {
  const FixedMatrix m = UnitMatrix(side, angle);
  const IntRect page{0, 0, side, side};
  const PaintExtent extent = MakePaintExtent(page);
  Arena& arena = ctx.CurrentTask().TransientArena();
  // The page is made once, as cairo's target surface is: its white fill and first touch of
  // memory are not the image's cost.
  ArenaCheckpoint page_checkpoint(arena);
  GroupPainter* painter = CreatePageGroupPainter(ctx, extent, space);
  return bench::BestSeconds(3, [&] {
    ArenaCheckpoint checkpoint(arena);
    const ImageDrawPlan plan = PlanImageDraw(image, nullptr, page, m);
    if (plan.empty) return;
    MemoryRowReader rows(packed, int64_t{kSource} * 3);
    const ImageSamples samples = RunImagePipeline(ctx, image, rows, plan, &space, 0);
    ImagePaintSource* source = CreateImagePaintSource(ctx, extent, samples, plan.mapping, {},
                                                      ImageFilter{false, mode, 2});
    if (source == nullptr) return;
    if (composite) {
      CompositePaintInto(ctx, *painter, extent, *source, kBlendNormal);
    } else {
      source->SetRow(0);
      for (int y = 1; y < side; ++y) source->NextRow();
    }
    bench::KeepAlive(painter);
  });
}

double CairoSeconds(cairo_surface_t* source, int side, double angle, cairo_filter_t filter) {
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* cr = cairo_create(target);
  const double seconds = bench::BestSeconds(3, [&] {
    cairo_save(cr);
    cairo_rotate(cr, angle);
    cairo_scale(cr, double(side) / kSource, double(side) / kSource);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_flush(target);
  });
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int only = argc > 1 ? std::atoi(argv[1]) : -1;
  const int only_side = argc > 2 ? std::atoi(argv[2]) : -1;
  const double only_degrees = argc > 3 ? std::atof(argv[3]) : -1;
  platform::SystemServices services;
  auto ctx_holder = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_holder;
  CountedHandle<BenchRgbSpace> space = MakeCounted<BenchRgbSpace>(ctx, ctx);

  std::vector<uint8_t> rgb(static_cast<size_t>(kSource) * kSource * 3);
  cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSource, kSource);
  uint8_t* pixels = cairo_image_surface_get_data(source);
  const int stride = cairo_image_surface_get_stride(source);
  for (int y = 0; y < kSource; ++y) {
    for (int x = 0; x < kSource; ++x) {
      uint8_t* p = &rgb[static_cast<size_t>((y * kSource + x) * 3)];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x ^ y);
      uint32_t* word = reinterpret_cast<uint32_t*>(pixels + y * stride) + x;
      *word = 0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
  }
  cairo_surface_mark_dirty(source);
  ImageRecord image;
  image.width = image.height = kSource;
  image.bits_per_component = 8;
  image.components = 3;
  image.color_space = space.Get();

  const struct {
    int mode;
    cairo_filter_t filter;
    const char* name;
  } pairs[] = {{0, CAIRO_FILTER_NEAREST, "NEAREST"},
               {2, CAIRO_FILTER_BILINEAR, "BILINEAR"},
               {3, CAIRO_FILTER_GOOD, "GOOD"},
               {7, CAIRO_FILTER_BEST, "BEST"}};
  for (const auto& pair : pairs) {
    if (only >= 0 && pair.mode != only) continue;
    for (const double degrees : {0.0, 30.0}) {
      if (only_degrees >= 0 && degrees != only_degrees) continue;
      for (const int side : {500, 2000, 4000}) {
        if (only_side >= 0 && side != only_side) continue;
        const double angle = degrees * 3.14159265358979 / 180;
        const double megapixels = double(side) * side / 1e6;
        const double rows = OurSeconds(ctx, *space, image, rgb, side, angle, pair.mode, false);
        const double ours = OurSeconds(ctx, *space, image, rgb, side, angle, pair.mode, true);
        const double cairo = CairoSeconds(source, side, angle, pair.filter);
        std::printf(
            "mode %d vs %-8s %4d px at %2.0f deg: rows %7.1f, drawn %7.1f, cairo %8.1f Mpx/s; "
            "ratio rows %.2f, drawn %.2f\n",
            pair.mode, pair.name, side, degrees, megapixels / rows, megapixels / ours,
            megapixels / cairo, cairo / rows, cairo / ours);
        std::fflush(stdout);
      }
    }
  }
  cairo_surface_destroy(source);
  return 0;
}
