#include "raster/image_mapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scryva {
namespace {

constexpr double kFixedScale = 65536.0;

Fixed SaturateFixed(double v) {
  return static_cast<Fixed>(std::clamp(std::nearbyint(v * kFixedScale),
                                       double{std::numeric_limits<int32_t>::min()},
                                       double{std::numeric_limits<int32_t>::max()}));
}

int32_t ClampToInt(double v) {
  return static_cast<int32_t>(std::clamp(v, -1073741824.0, 1073741824.0));
}

// The side from `start` over `extent` (either sign) moved out to whole pixels: its new start
// and extent, the sign kept. False when the whole pixels leave the 16.16 range.
bool GridFitSide(Fixed start, Fixed extent, Fixed& fitted_start, Fixed& fitted_extent) {
  // Within 1/1000 pixel of a pixel edge counts as on it.
  constexpr int64_t kSlack = 66;
  constexpr int64_t kOne = 65536;
  const int64_t end = int64_t{start} + extent;
  const int64_t low = std::min<int64_t>(start, end);
  const int64_t high = std::max<int64_t>(start, end);
  const int64_t first = ((low + kSlack) >> 16) << 16;
  int64_t last = ((high - kSlack + kOne - 1) >> 16) << 16;
  if (last <= first) last = first + kOne;
  constexpr int64_t kLimit = int64_t{32767} << 16;
  if (first < -kLimit || last > kLimit) return false;
  fitted_extent = static_cast<Fixed>(extent < 0 ? first - last : last - first);
  fitted_start = static_cast<Fixed>(extent < 0 ? last : first);
  return true;
}

}  // namespace

FixedMatrix GridFitImageMatrix(const FixedMatrix& m) {
  FixedMatrix out = m;
  if (m.b == 0 && m.c == 0 && m.a != 0 && m.d != 0) {
    // x = a s + tx, y = d t + ty.
    if (!GridFitSide(m.tx, m.a, out.tx, out.a) || !GridFitSide(m.ty, m.d, out.ty, out.d)) {
      return m;
    }
  } else if (m.a == 0 && m.d == 0 && m.b != 0 && m.c != 0) {
    // x = c t + tx, y = b s + ty.
    if (!GridFitSide(m.tx, m.c, out.tx, out.c) || !GridFitSide(m.ty, m.b, out.ty, out.b)) {
      return m;
    }
  }
  return out;
}

FixedMatrix ImagePixelMatrix(const FixedMatrix& m, int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return FixedMatrix{0, 0, 0, 0, m.tx, m.ty};
  const double a = m.a / kFixedScale, b = m.b / kFixedScale, c = m.c / kFixedScale,
               d = m.d / kFixedScale, tx = m.tx / kFixedScale, ty = m.ty / kFixedScale;
  const double w = static_cast<double>(width), h = static_cast<double>(height);
  return FixedMatrix{SaturateFixed(a / w), SaturateFixed(b / w),  SaturateFixed(-c / h),
                     SaturateFixed(-d / h), SaturateFixed(c + tx), SaturateFixed(d + ty)};
}

void SetMappingStart(double u0, double v0, double du_dx, double dv_dx, double du_dy,
                     double dv_dy, ImageMapping& out) {
  out.u0 = static_cast<int64_t>(std::floor(u0 * kImageStepScale));
  out.v0 = static_cast<int64_t>(std::floor(v0 * kImageStepScale));
  out.du_dx = static_cast<int64_t>(std::nearbyint(du_dx * kImageStepScale));
  out.dv_dx = static_cast<int64_t>(std::nearbyint(dv_dx * kImageStepScale));
  out.du_dy = static_cast<int64_t>(std::nearbyint(du_dy * kImageStepScale));
  out.dv_dy = static_cast<int64_t>(std::nearbyint(dv_dy * kImageStepScale));
}

bool MapImageToDevice(const FixedMatrix& m, int64_t width, int64_t height, ImageMapping& out) {
  out = ImageMapping{};
  if (width <= 0 || height <= 0 || width > std::numeric_limits<int32_t>::max() ||
      height > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  const double a = m.a / kFixedScale, b = m.b / kFixedScale, c = m.c / kFixedScale,
               d = m.d / kFixedScale, tx = m.tx / kFixedScale, ty = m.ty / kFixedScale;
  const double det = a * d - b * c;
  if (!(std::fabs(det) > 1e-12)) return false;
  const double w = static_cast<double>(width), h = static_cast<double>(height);
  // Unit (s, t) = inverse (X - tx, Y - ty); image x = s w, image y = (1 - t) h.
  const double dudx = d * w / det, dudy = -c * w / det;
  const double dvdx = b * h / det, dvdy = -a * h / det;
  const double x = 0.5 - tx, y = 0.5 - ty;
  const double u0 = (d * x - c * y) * w / det;
  const double v0 = h - (-b * x + a * y) * h / det;
  for (double v : {dudx, dudy, dvdx, dvdy}) {
    if (!(std::fabs(v) < kMaxImageStep)) return false;
  }
  // The start in 32.32 must fit 64 bits: within 2^31 - 1 pixels of the image origin.
  constexpr double kMaxStart = 2147483647.0;
  if (!(std::fabs(u0) < kMaxStart) || !(std::fabs(v0) < kMaxStart)) return false;
  out.width = width;
  out.height = height;
  SetMappingStart(u0, v0, dudx, dvdx, dudy, dvdy, out);
  // Sizes below 2^31: the products fit below 2^63.
  out.cover_u1 = width << 32;
  out.cover_v1 = height << 32;
  double x0 = tx, x1 = tx, y0 = ty, y1 = ty;
  for (const auto& [s, t] : {std::pair{1.0, 0.0}, std::pair{0.0, 1.0}, std::pair{1.0, 1.0}}) {
    const double px = s * a + t * c + tx, py = s * b + t * d + ty;
    x0 = std::min(x0, px);
    x1 = std::max(x1, px);
    y0 = std::min(y0, py);
    y1 = std::max(y1, py);
  }
  out.device_bounds = IntRect{ClampToInt(std::floor(x0)), ClampToInt(std::floor(y0)),
                              ClampToInt(std::ceil(x1)), ClampToInt(std::ceil(y1))};
  return true;
}

}  // namespace scryva
