#include "runtime/fixed_rect.h"

namespace scryva {

FixedRect OffsetRectSymmetric(const FixedRect& r, Fixed dx, Fixed dy) {
  return {FixedAddSaturated(r.x0, dx), FixedAddSaturated(r.y0, dy), FixedAddSaturated(r.x1, dx),
          FixedAddSaturated(r.y1, dy)};
}

FixedRect InsetRectSymmetric(const FixedRect& r, Fixed dx, Fixed dy) {
  // Subtracting rather than adding the negation keeps dx = 0x80000000 meaning what it says.
  return {FixedAddSaturated(r.x0, dx), FixedAddSaturated(r.y0, dy), FixedSubSaturated(r.x1, dx),
          FixedSubSaturated(r.y1, dy)};
}

RowRegion OffsetRegion(const RowRegion& region, int32_t dx, int32_t dy) {
  return {OffsetRectSaturated(region.rect, dx, dy), WrapAdd32(region.xa, dx),
          WrapAdd32(region.xb, dx)};
}

IntRect ExpandRectByKernel(const IntRect& r, const IntRect& k, bool coordinate_wise) {
  if (coordinate_wise) {
    return {WrapAdd32(r.x0, k.x0), WrapAdd32(r.y0, k.y0), WrapAdd32(r.x1, k.x1),
            WrapAdd32(r.y1, k.y1)};
  }
  const int32_t reach_x = WrapSub32(k.x1, k.x0);
  const int32_t reach_y = WrapSub32(k.y1, k.y0);
  // r.x0 + k.x0 - k.x1 - 1 and r.x1 + k.x1 - k.x0 + 1, likewise in y.
  return {WrapSub32(r.x0, WrapAdd32(reach_x, 1)), WrapSub32(r.y0, WrapAdd32(reach_y, 1)),
          WrapAdd32(r.x1, WrapAdd32(reach_x, 1)), WrapAdd32(r.y1, WrapAdd32(reach_y, 1))};
}

IntRect RoundRectOutward(const FixedRect& r) {
  const auto ceiling = [](Fixed v) { return v > 0x7FFF0000 ? 0x7FFF : (v + 0xFFFF) >> 16; };
  return {r.x0 >> 16, r.y0 >> 16, ceiling(r.x1), ceiling(r.y1)};
}

WideRect FixedRectToWideRectOutward(const FixedRect& r) {
  const IntRect whole = RoundRectOutward(r);
  return {whole.x0, whole.y0, whole.x1, whole.y1};
}

FixedRect IntRectToFixed(const IntRect& r) {
  if (RectIsEmpty(r)) return {};
  return {WrapShiftLeft32(r.x0, 16), WrapShiftLeft32(r.y0, 16), WrapShiftLeft32(r.x1, 16),
          WrapShiftLeft32(r.y1, 16)};
}

}  // namespace scryva
