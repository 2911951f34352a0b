#include "raster/image_plan.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "pdf/filters/image_decoder_info.h"
#include "raster/image_samples.h"

namespace scryva {
namespace {

int32_t FloorLog2(int32_t v) {
  int32_t level = 0;
  while (v >= 2) {
    v >>= 1;
    ++level;
  }
  return level;
}

int64_t CeilShift(int64_t v, int32_t shift) { return (v + (int64_t{1} << shift) - 1) >> shift; }

// The mapping of an image whose pixels are 2^shift times larger, its origin moved to pixel
// (x0, y0) of that coarser image. False when a position would leave 2^62 (far outside any
// image that a device pixel can reach).
bool CoarserMapping(const ImageMapping& m, int32_t shift, int64_t x0, int64_t y0, int64_t width,
                    int64_t height, ImageMapping& out) {
  __extension__ using Wide = __int128;
  const Wide limit = Wide{1} << 62;
  bool fits = true;
  auto moved = [&](int64_t position, int64_t origin) {
    const Wide v = Wide{position >> shift} - (Wide{origin} << 32);
    if (v <= -limit || v >= limit) fits = false;
    return static_cast<int64_t>(std::clamp(v, -limit, limit));
  };
  out = m;
  out.width = width;
  out.height = height;
  out.u0 = moved(m.u0, x0);
  out.v0 = moved(m.v0, y0);
  out.du_dx = m.du_dx >> shift;
  out.dv_dx = m.dv_dx >> shift;
  out.du_dy = m.du_dy >> shift;
  out.dv_dy = m.dv_dy >> shift;
  // Covered: the image's own extent in the coarser pixels, a partial last block included only
  // as far as the image reaches.
  out.cover_u0 = moved(m.cover_u0, x0);
  out.cover_v0 = moved(m.cover_v0, y0);
  out.cover_u1 = moved(m.cover_u1, x0);
  out.cover_v1 = moved(m.cover_v1, y0);
  return fits;
}

// The image pixels (in the mapping's pixels) that device pixels of `box` read, rounded out.
bool SourceBoxOf(const ImageMapping& m, const IntRect& box, double& u0, double& v0, double& u1,
                 double& v1) {
  u0 = v0 = INFINITY;
  u1 = v1 = -INFINITY;
  for (const double x : {double(box.x0), double(box.x1)}) {
    for (const double y : {double(box.y0), double(box.y1)}) {
      // u0 and v0 hold the position of the centre of device pixel (0, 0).
      const double u = (m.u0 + m.du_dx * (x - 0.5) + m.du_dy * (y - 0.5)) / kImageStepScale;
      const double v = (m.v0 + m.dv_dx * (x - 0.5) + m.dv_dy * (y - 0.5)) / kImageStepScale;
      u0 = std::min(u0, u);
      u1 = std::max(u1, u);
      v0 = std::min(v0, v);
      v1 = std::max(v1, v);
    }
  }
  return std::isfinite(u0) && std::isfinite(u1) && std::isfinite(v0) && std::isfinite(v1);
}

int64_t ClampToImage(double v, int64_t size) {
  if (!(v > 0)) return 0;
  if (v >= static_cast<double>(size)) return size;
  return static_cast<int64_t>(v);
}

}  // namespace

int32_t ImageReductionFactor(double scale) {
  if (!(scale <= 0.5)) return 1;
  if (scale < 1.0 / 32) return 32;
  // A tiny allowance keeps exact quotients (0.25 -> 4) from falling to the next lower factor.
  return std::clamp(static_cast<int32_t>(std::floor(1.0 / scale + 1e-9)), 1, 32);
}

ImagePixelScales MappingPixelScales(const ImageMapping& m) {
  // Singular values of the device-to-image steps; their reciprocals are the image pixel's
  // lengths on the device.
  const double a = m.du_dx / kImageStepScale, b = m.du_dy / kImageStepScale, c = m.dv_dx / kImageStepScale,
               d = m.dv_dy / kImageStepScale;
  const double sum = a * a + b * b + c * c + d * d;
  const double det = std::fabs(a * d - b * c);
  const double root = std::sqrt(std::max(0.0, sum * sum - 4 * det * det));
  const double high = std::sqrt((sum + root) / 2), low = std::sqrt(std::max(0.0, sum - root) / 2);
  ImagePixelScales out;
  if (!(high > 0)) return out;
  out.smaller = 1 / high;
  out.larger = low > 0 ? 1 / low : out.smaller;
  // A nearly singular product may lose the small value: the determinant gives it back.
  if (det > 0) out.larger = high / det;
  return out;
}

ImageDrawPlan PlanImageDraw(const ImageRecord& image, ImageDecoderInfo* reducer,
                            const IntRect& clip, const FixedMatrix& unit_to_device) {
  ImageDrawPlan plan;
  if (CheckImageRecord(image) != 0) return plan;
  ImageMapping full;
  if (!MapImageToDevice(unit_to_device, image.width, image.height, full)) return plan;

  const ImagePixelScales scales = MappingPixelScales(full);
  int32_t level = FloorLog2(ImageReductionFactor(scales.larger));
  int32_t factor = 1;
  if (reducer != nullptr && level > 0) {
    const int32_t asked = 1 << std::min(level, 3);
    // The decoder answers the factor in effect: one that has already started keeps its own.
    factor = reducer->StartDecoding(asked);
    if (factor != 1 && factor != 2 && factor != 4 && factor != 8) return plan;
    level = std::max(0, level - FloorLog2(factor));
  } else if (reducer != nullptr) {
    factor = reducer->StartDecoding(1);
    if (factor != 1 && factor != 2 && factor != 4 && factor != 8) return plan;
  }
  const int32_t decoder_shift = FloorLog2(factor);
  const int64_t width = CeilShift(image.width, decoder_shift);
  const int64_t height = CeilShift(image.height, decoder_shift);
  plan.width = static_cast<int32_t>(width);
  plan.height = static_cast<int32_t>(height);
  plan.decoder_factor = factor;
  plan.level = level;
  ImageMapping reduced;
  if (!CoarserMapping(full, decoder_shift, 0, 0, width, height, reduced)) return plan;

  // The source rectangle: the whole image when its device box lies inside the clip, else what
  // the clipped box needs, grown for the filter windows.
  const IntRect box = IntersectRect(full.device_bounds, clip);
  if (RectIsEmpty(box) || RectIsEmpty(clip)) return plan;
  int64_t x0 = 0, y0 = 0, x1 = width, y1 = height;
  if (!RectContainsRect(clip, full.device_bounds)) {
    double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    const IntRect grown{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
    if (!SourceBoxOf(reduced, grown, u0, v0, u1, v1)) return plan;
    const double margin = static_cast<double>(kImageCropMargin << level);
    x0 = ClampToImage(std::floor(u0 - margin), width);
    y0 = ClampToImage(std::floor(v0 - margin), height);
    x1 = ClampToImage(std::ceil(u1 + margin), width);
    y1 = ClampToImage(std::ceil(v1 + margin), height);
    if (x0 >= x1 || y0 >= y1) return plan;
    // Whole bytes of the packed rows and whole averaging blocks.
    const int64_t bits = int64_t{image.bits_per_component} * image.components;
    const int64_t block = int64_t{1} << level;
    const int64_t span = bits * block;
    const int64_t step = span * 8 / std::gcd<int64_t>(8, span) / bits;
    x0 -= x0 % step;
    x1 = std::min(width, (x1 + step - 1) / step * step);
    y0 -= y0 % block;
    y1 = std::min(height, (y1 + block - 1) / block * block);
  }
  plan.source = IntRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                        static_cast<int32_t>(x1), static_cast<int32_t>(y1)};
  if (!CoarserMapping(reduced, level, x0 >> level, y0 >> level, CeilShift(x1 - x0, level),
                      CeilShift(y1 - y0, level), plan.mapping)) {
    return plan;
  }
  plan.empty = false;
  return plan;
}

}  // namespace scryva
