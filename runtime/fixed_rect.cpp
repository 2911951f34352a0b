#include "runtime/fixed_rect.h"

#include "runtime/wrapping_int.h"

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

FixedRect IntRectToFixed(const IntRect& r) {
  if (RectIsEmpty(r)) return {};
  return {WrapShiftLeft32(r.x0, 16), WrapShiftLeft32(r.y0, 16), WrapShiftLeft32(r.x1, 16),
          WrapShiftLeft32(r.y1, 16)};
}

namespace {

int64_t SubInt64Saturated(int64_t a, int64_t b) {
  int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? INT64_MAX : INT64_MIN;
  return difference;
}

// Moves a's span [a0, a1) the least distance into [b0, b1); when it is longer, its far edge
// meets b1.
int64_t ClampShift(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  if (a1 > b1) return WrapSub64(b1, a1);
  if (a0 < b0) {
    const int64_t shift = WrapSub64(b0, a0);
    // Longer than b: the far edge is aligned instead (a1 + shift would pass b1).
    if (WrapSub64(a1, a0) > WrapSub64(b1, b0)) return WrapSub64(b1, a1);
    return shift;
  }
  return 0;
}

Fixed FixedFloorWhole(Fixed v) { return v >> 16; }

}  // namespace

WideRect TranslateByCorner(const WideRect& r, const WideRect& s) {
  return TranslateWideRect(r, s.x0, s.y0);
}

WideRect InsetWideRect(const WideRect& r, int64_t dx, int64_t dy) {
  return {AddInt64Saturated(r.x0, dx), AddInt64Saturated(r.y0, dy), SubInt64Saturated(r.x1, dx),
          SubInt64Saturated(r.y1, dy)};
}

WidePoint CentreOfWideRect(const WideRect& r) {
  // The exact sum halved toward zero. A sum that overflows has operands of one sign, and then
  // the two halves and their remainders add up exactly.
  const auto half = [](int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum / 2;
    return a / 2 + b / 2 + (a % 2 + b % 2) / 2;
  };
  return {half(r.x0, r.x1), half(r.y0, r.y1)};
}

WideRect ShiftRectLeft(const WideRect& r, int64_t d) {
  return {WrapSub64(r.x0, d), r.y0, WrapSub64(r.x1, d), r.y1};
}
WideRect ShiftRectRight(const WideRect& r, int64_t d) {
  return {WrapAdd64(r.x0, d), r.y0, WrapAdd64(r.x1, d), r.y1};
}
WideRect ShiftRectUp(const WideRect& r, int64_t d) {
  return {r.x0, WrapSub64(r.y0, d), r.x1, WrapSub64(r.y1, d)};
}
WideRect ShiftRectDown(const WideRect& r, int64_t d) {
  return {r.x0, WrapAdd64(r.y0, d), r.x1, WrapAdd64(r.y1, d)};
}

WideRect ClampRectInto(const WideRect& a, const WideRect& b) {
  const int64_t dx = ClampShift(a.x0, a.x1, b.x0, b.x1);
  const int64_t dy = ClampShift(a.y0, a.y1, b.y0, b.y1);
  return ShiftRectDown(ShiftRectRight(a, dx), dy);
}

WideRect FixedRectToWideRectOutward(const FixedRect& r) {
  const auto ceil_whole = [](Fixed v) {
    return std::min<int64_t>((int64_t{v} + 0xFFFF) >> 16, 0x7FFF);
  };
  return {std::min<int64_t>(FixedFloorWhole(r.x0), 0x7FFF),
          std::min<int64_t>(FixedFloorWhole(r.y0), 0x7FFF), ceil_whole(r.x1), ceil_whole(r.y1)};
}

void RotatePointQuarterTurn(int32_t angle, int32_t& x, int32_t& y) {
  const int32_t px = x;
  const int32_t py = y;
  switch (angle) {
    case 90: x = WrapNeg32(py); y = px; break;
    case 180: x = WrapNeg32(px); y = WrapNeg32(py); break;
    case 270: x = py; y = WrapNeg32(px); break;
    default: break;
  }
}

WidePoint RotatePoint64(int32_t angle, const WidePoint& p) {
  switch (angle) {
    case 90: return {WrapSub64(0, p.y), p.x};
    case 180: return {WrapSub64(0, p.x), WrapSub64(0, p.y)};
    case 270: return {p.y, WrapSub64(0, p.x)};
    default: return p;
  }
}

WideRect RotateWideRect(int32_t angle, const WideRect& r) {
  const auto neg = [](int64_t v) { return WrapSub64(0, v); };
  switch (angle) {
    case 90: return {neg(r.y1), r.x0, neg(r.y0), r.x1};
    case 180: return {neg(r.x1), neg(r.y1), neg(r.x0), neg(r.y0)};
    case 270: return {r.y0, neg(r.x1), r.y1, neg(r.x0)};
    default: return r;
  }
}

}  // namespace scryva
