// Nearest image sampling: a 2,000 x 2,000 RGB image drawn to 500, 2,000 and 4,000 pixels
// square, straight and turned 30 degrees, through our row sampler, beside cairo painting the
// same image with the NEAREST filter onto an ARGB32 surface, in the same run. Prints output
// megapixels per second and our rate over cairo's.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_timer.h"
#include "raster/image_sampling.h"

namespace {

using namespace scryva;

constexpr int kSource = 2000;

double OurSeconds(const ImageSamples& image, int side, double angle) {
  const double c = std::cos(angle) * side, s = std::sin(angle) * side;
  const FixedMatrix m{static_cast<Fixed>(c * 65536), static_cast<Fixed>(s * 65536),
                      static_cast<Fixed>(s * 65536), static_cast<Fixed>(-c * 65536), 0,
                      static_cast<Fixed>(c * 65536)};
  ImageMapping mapping;
  if (!MapImageToDevice(m, kSource, kSource, mapping)) return 1e300;
  std::vector<uint8_t> colour(static_cast<size_t>(side) * 3), coverage(static_cast<size_t>(side));
  return bench::BestSeconds(3, [&] {
    for (int y = 0; y < side; ++y) {
      SampleNearestRow(image, mapping, {}, 0, y, side, colour, coverage);
      bench::KeepAlive(colour[0]);
    }
  });
}

double CairoSeconds(cairo_surface_t* source, int side, double angle) {
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* cr = cairo_create(target);
  const double seconds = bench::BestSeconds(3, [&] {
    cairo_save(cr);
    cairo_rotate(cr, angle);
    cairo_scale(cr, double(side) / kSource, double(side) / kSource);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_flush(target);
  });
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  return seconds;
}

}  // namespace

int main() {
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
  const ImageSamples image{rgb, kSource * 3, kSource, kSource, 3};
  for (const double degrees : {0.0, 30.0}) {
    for (const int side : {500, 2000, 4000}) {
      const double angle = degrees * 3.14159265358979 / 180;
      const double megapixels = double(side) * side / 1e6;
      const double ours = OurSeconds(image, side, angle);
      const double cairo = CairoSeconds(source, side, angle);
      std::printf("nearest %4d px at %2.0f deg: ours %8.1f Mpx/s, cairo %8.1f Mpx/s, ratio %.2f\n",
                  side, degrees, megapixels / ours, megapixels / cairo, cairo / ours);
    }
  }
  cairo_surface_destroy(source);
  return 0;
}
