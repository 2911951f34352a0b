#include "content/render/tiling_cell_plan.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace scryva {

namespace {

std::atomic<int64_t> channel_limit{kPatternCellChannelLimit};

// A 16.16 value that stays well inside the range, or nothing.
bool ToFixed(double v, Fixed& out) {
  if (!(std::fabs(v) < 30000.0)) return false;
  out = static_cast<Fixed>(std::lround(v * kFixedOne));
  return true;
}

constexpr double kLeastRasterSide = 8.0;

// Raster pixels for a side of `device` pixels: oversampled, at least 8, at most 32,767.
int32_t RasterSide(double device) {
  const double side = std::ceil(kPatternCellOversampling * device);
  if (!(side >= kLeastRasterSide)) return static_cast<int32_t>(kLeastRasterSide);
  return static_cast<int32_t>(std::min(side, 32767.0));
}

int64_t CopiesAlong(double extent, double step) {
  const double copies = std::ceil(extent / step);
  if (!(copies >= 1.0)) return 1;
  return static_cast<int64_t>(std::min(copies, 1e15));
}

}  // namespace

int64_t SetPatternCellChannelLimit(int64_t limit) { return channel_limit.exchange(limit); }

TilingCellPlan PlanPatternCellRaster(const FixedRect& box, double step_x, double step_y,
                                     const FixedMatrix& m, int32_t channels) {
  TilingCellPlan plan;
  const double a = FixedToDouble(m.a), b = FixedToDouble(m.b);
  const double c = FixedToDouble(m.c), d = FixedToDouble(m.d);
  const double sx = std::hypot(a, b);
  const double sy = std::hypot(c, d);
  const double det = a * d - b * c;
  if (!(sx * sy > 0.0) || det == 0.0 || !(step_x > 0.0) || !(step_y > 0.0)) return plan;
  // A sheared cell covers fewer device pixels than its column lengths say.
  const double k = std::min(1.0, std::sqrt(std::fabs(det) / (sx * sy)));
  const double device_w = sx * step_x * k;
  const double device_h = sy * step_y * k;
  plan.width = RasterSide(device_w);
  plan.height = RasterSide(device_h);
  // Cells of a device pixel or more reduce by at most 4 x the oversampling.
  plan.filtered = device_w >= 1.0 && device_h >= 1.0;
  const int64_t n = std::max(channels, 1);
  const int64_t allowed = (n + channel_limit.load() - 1) / n;
  if (int64_t{plan.width} * plan.height > allowed) return plan;

  const double x0 = FixedToDouble(box.x0), y0 = FixedToDouble(box.y0);
  const double kx = plan.width / step_x, ky = plan.height / step_y;
  FixedMatrix& mc = plan.pattern_to_raster;
  mc.b = mc.c = 0;
  if (!ToFixed(kx, mc.a) || !ToFixed(ky, mc.d) || !ToFixed(-kx * x0, mc.tx) ||
      !ToFixed(-ky * y0, mc.ty)) {
    return plan;
  }
  // Raster pixel (rx, ry) is the pattern point (x0 + rx / kx, y0 + ry / ky).
  plan.raster_to_device = AffineMap{a / kx,
                                    b / kx,
                                    c / ky,
                                    d / ky,
                                    a * x0 + c * y0 + FixedToDouble(m.tx),
                                    b * x0 + d * y0 + FixedToDouble(m.ty)};
  plan.copies_x = CopiesAlong(FixedToDouble(box.x1) - x0, step_x);
  plan.copies_y = CopiesAlong(FixedToDouble(box.y1) - y0, step_y);
  plan.prerendered = true;
  return plan;
}

}  // namespace scryva
