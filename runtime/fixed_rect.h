#pragma once
// Half-open rectangles: FixedRect in 16.16 user or device space, IntRect in device pixels, and
// the 64-bit WideRect of the viewer's document space.
//
// A rectangle holds (x, y) when x0 <= x < x1 and y0 <= y < y1, and is empty unless x0 < x1 and
// y0 < y1; an empty rectangle may have any coordinates, and each operation says how it
// collapses one. The operations that FixedRect and IntRect share are templates over both.
// Several exist in two forms that clamp differently: the "Saturated" forms clamp to the full
// 32-bit range, the "Symmetric" ones to kFixedMin..kFixedMax; each caller uses the one its
// arithmetic needs.

#include <algorithm>
#include <concepts>
#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/wrapping_int.h"

namespace scryva {

struct FixedRect {
  Fixed x0 = 0;
  Fixed y0 = 0;
  Fixed x1 = 0;
  Fixed y1 = 0;

  friend constexpr bool operator==(const FixedRect&, const FixedRect&) = default;
};

struct IntRect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;

  friend constexpr bool operator==(const IntRect&, const IntRect&) = default;
};

struct WideRect {
  int64_t x0 = 0;
  int64_t y0 = 0;
  int64_t x1 = 0;
  int64_t y1 = 0;

  friend constexpr bool operator==(const WideRect&, const WideRect&) = default;
};

// A row region of the span painters: a rectangle and two further x coordinates.
struct RowRegion {
  IntRect rect;
  int32_t xa = 0;
  int32_t xb = 0;
};

// The unit square, where images and image masks are drawn before their matrix.
inline constexpr FixedRect kUnitSquare{0, 0, kFixedOne, kFixedOne};

// Everything a clip can hold. The engine context's clip uses 0x80000000 for the minima.
inline constexpr FixedRect kUnboundedRect{kFixedMin, kFixedMin, kFixedMax, kFixedMax};

template <class R>
concept Rect32 = std::same_as<R, FixedRect> || std::same_as<R, IntRect>;

template <Rect32 R>
constexpr bool RectIsEmpty(const R& r) {
  return !(r.x0 < r.x1 && r.y0 < r.y1);
}

// All four coordinates equal; empty rectangles compare by their coordinates too.
template <Rect32 R>
constexpr bool RectEqual(const R& r, const R& s) {
  return r == s;
}

// The overlap. An empty one keeps its minima at the larger minima and gets zero width or
// height there, so {0,0,10,10} and {20,20,30,30} meet in {20,20,20,20}.
template <Rect32 R>
constexpr R IntersectRect(const R& r, const R& s) {
  R out;
  out.x0 = std::max(r.x0, s.x0);
  out.y0 = std::max(r.y0, s.y0);
  out.x1 = std::max(std::min(r.x1, s.x1), out.x0);
  out.y1 = std::max(std::min(r.y1, s.y1), out.y0);
  return out;
}

template <Rect32 R>
constexpr void IntersectRectInPlace(R& r, const R& s) {
  r = IntersectRect(r, s);
}

// s when r is empty (whatever s is), r when s is empty, else the smallest rectangle holding
// both.
template <Rect32 R>
constexpr R UnionRect(const R& r, const R& s) {
  if (RectIsEmpty(r)) return s;
  if (RectIsEmpty(s)) return r;
  return {std::min(r.x0, s.x0), std::min(r.y0, s.y0), std::max(r.x1, s.x1),
          std::max(r.y1, s.y1)};
}

// An empty inner rectangle is contained whatever its coordinates; edges may touch.
template <Rect32 R>
constexpr bool RectContainsRect(const R& outer, const R& inner) {
  return RectIsEmpty(inner) || (inner.x0 >= outer.x0 && inner.x1 <= outer.x1 &&
                                inner.y0 >= outer.y0 && inner.y1 <= outer.y1);
}

template <Rect32 R>
constexpr bool RectContainsPoint(const R& r, int32_t x, int32_t y) {
  return r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1;
}

// Modes 0 and 2: whether r and s overlap or touch (closed comparison). Any other mode: whether
// s contains r.
template <Rect32 R>
constexpr bool RectHitTest(int mode, const R& r, const R& s) {
  if (mode == 0 || mode == 2) {
    return !(s.x1 < r.x0) && !(s.y1 < r.y0) && !(r.x1 < s.x0) && !(r.y1 < s.y0);
  }
  return RectContainsRect(s, r);
}

template <Rect32 R>
constexpr void ExtendRectToPoint(R& r, int32_t x, int32_t y) {
  r.x0 = std::min(r.x0, x);
  r.x1 = std::max(r.x1, x);
  r.y0 = std::min(r.y0, y);
  r.y1 = std::max(r.y1, y);
}

// A copy with each reversed axis swapped.
template <Rect32 R>
constexpr R NormalizeRect(const R& r) {
  return {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1),
          std::max(r.y0, r.y1)};
}

// A copy; an empty one gets y1 = y0.
template <Rect32 R>
constexpr R CopyRectCollapseEmpty(const R& r) {
  R out = r;
  if (RectIsEmpty(r)) out.y1 = out.y0;
  return out;
}

// a + b clamped to the full 32-bit range, 0x80000000 included.
constexpr int32_t AddClamped32(int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// Each coordinate moved by (dx, dy), each sum clamped to 0x80000000..0x7FFFFFFF.
template <Rect32 R>
constexpr R OffsetRectSaturated(const R& r, int32_t dx, int32_t dy) {
  return {AddClamped32(r.x0, dx), AddClamped32(r.y0, dy), AddClamped32(r.x1, dx),
          AddClamped32(r.y1, dy)};
}

// The minima moved by (dx, dy) and the maxima by (-dx, -dy), with the same clamps: negative
// amounts grow the rectangle.
template <Rect32 R>
constexpr R InsetRectSaturated(const R& r, int32_t dx, int32_t dy) {
  return {AddClamped32(r.x0, dx), AddClamped32(r.y0, dy),
          static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.x1} - dx, INT32_MIN, INT32_MAX)),
          static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.y1} - dy, INT32_MIN, INT32_MAX))};
}

// Like the saturated forms, through FixedAddSaturated and FixedSubSaturated: clamps to
// kFixedMin..kFixedMax.
FixedRect OffsetRectSymmetric(const FixedRect& r, Fixed dx, Fixed dy);
FixedRect InsetRectSymmetric(const FixedRect& r, Fixed dx, Fixed dy);

// The region's rectangle through OffsetRectSaturated; its two further x coordinates plus dx,
// wrapping.
RowRegion OffsetRegion(const RowRegion& region, int32_t dx, int32_t dy);

// With `coordinate_wise`, r grown by k coordinate by coordinate; otherwise grown by the reach
// of the kernel k (its extent plus one on each side). Plain integer sums, wrapping.
IntRect ExpandRectByKernel(const IntRect& r, const IntRect& k, bool coordinate_wise);

// The rectangle moved by (dx, dy), each of the four sums clamped to the 64-bit range.
inline WideRect TranslateWideRect(const WideRect& r, int64_t dx, int64_t dy) {
  return {AddInt64Saturated(r.x0, dx), AddInt64Saturated(r.y0, dy), AddInt64Saturated(r.x1, dx),
          AddInt64Saturated(r.y1, dy)};
}

// --- The 64-bit document space of the viewer's layout.

// A point of the document space.
struct WidePoint {
  int64_t x = 0;
  int64_t y = 0;

  friend constexpr bool operator==(const WidePoint&, const WidePoint&) = default;
};

constexpr void ClearWideRect(WideRect& r) { r = WideRect{}; }

// Empty unless x0 < x1 and y0 < y1.
constexpr bool IsEmptyRect64(const WideRect& r) { return !(r.x0 < r.x1 && r.y0 < r.y1); }

// The overlap; an empty one has x1 = x0 (or y1 = y0) at the larger minimum, so that it stays
// empty whatever is done to it later.
constexpr WideRect IntersectRect64(const WideRect& a, const WideRect& b) {
  WideRect out{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
               std::min(a.y1, b.y1)};
  if (out.x1 <= out.x0) out.x1 = out.x0;
  if (out.y1 <= out.y0) out.y1 = out.y0;
  return out;
}

// An empty inner rectangle is contained in anything; edges may touch.
constexpr bool RectContainsRect64(const WideRect& outer, const WideRect& inner) {
  return IsEmptyRect64(inner) || (outer.x0 <= inner.x0 && inner.x1 <= outer.x1 &&
                                  outer.y0 <= inner.y0 && inner.y1 <= outer.y1);
}

// The minima moved by (dx0, dy0) and the maxima by (-dx1, -dy1): negative amounts grow the
// rectangle. Wrapping sums, as the layout's arithmetic is.
constexpr WideRect OffsetWideRectEdges(const WideRect& r, int64_t dx0, int64_t dy0, int64_t dx1,
                                       int64_t dy1) {
  return {WrapAdd64(r.x0, dx0), WrapAdd64(r.y0, dy0), WrapSub64(r.x1, dx1),
          WrapSub64(r.y1, dy1)};
}

// A copy with each reversed axis swapped.
constexpr WideRect NormalizeWideRect(const WideRect& r) {
  return {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1),
          std::max(r.y0, r.y1)};
}

// The rectangle moved by the other's top-left corner, saturating as TranslateWideRect does.
WideRect TranslateByCorner(const WideRect& r, const WideRect& s);
// {x0 + dx, y0 + dy, x1 - dx, y1 - dy}, each clamped to the 64-bit range.
WideRect InsetWideRect(const WideRect& r, int64_t dx, int64_t dy);
// The centre, each halving rounded toward zero; the sums cannot overflow.
WidePoint CentreOfWideRect(const WideRect& r);
// Both x (or both y) coordinates moved by d, wrapping.
WideRect ShiftRectLeft(const WideRect& r, int64_t d);
WideRect ShiftRectRight(const WideRect& r, int64_t d);
WideRect ShiftRectUp(const WideRect& r, int64_t d);
WideRect ShiftRectDown(const WideRect& r, int64_t d);
// `a` moved the least distance that brings it inside `b`; on an axis where a is larger than b,
// its far edge (right or bottom) is aligned with b's. Wrapping arithmetic.
WideRect ClampRectInto(const WideRect& a, const WideRect& b);
// A 16.16 rectangle in whole units: minima floored, maxima rounded up, none above 0x7FFF.
WideRect FixedRectToWideRectOutward(const FixedRect& r);

// --- Quarter turns: angles 0, 90, 180 and 270 degrees. A turn by 90 maps (x, y) to (-y, x),
// by 180 to (-x, -y), by 270 to (y, -x); any other angle leaves its argument as it is.
// Negations of the 32-bit forms wrap.

// The turned rectangle, still normalised: 90 turns {0, 0, 612, 792} into {-792, 0, 0, 612}.
template <Rect32 R>
constexpr R RotateRectQuarterTurn(int32_t angle, const R& r) {
  switch (angle) {
    case 90: return {WrapNeg32(r.y1), r.x0, WrapNeg32(r.y0), r.x1};
    case 180: return {WrapNeg32(r.x1), WrapNeg32(r.y1), WrapNeg32(r.x0), WrapNeg32(r.y0)};
    case 270: return {r.y0, WrapNeg32(r.x1), r.y1, WrapNeg32(r.x0)};
    default: return r;
  }
}

// The turn of one point, in 32 bits (wrapping) or 64 bits (wrapping).
void RotatePointQuarterTurn(int32_t angle, int32_t& x, int32_t& y);
WidePoint RotatePoint64(int32_t angle, const WidePoint& p);
// The turned 64-bit rectangle, still normalised: 90 gives {-y1, x0, -y0, x1}. Negations wrap.
WideRect RotateWideRect(int32_t angle, const WideRect& r);

// The turn that undoes `angle`: (360 - angle) mod 360.
constexpr int32_t InvertQuarterTurn(int32_t angle) { return (360 - angle % 360) % 360; }

// A rotation code (0 to 3 quarter turns; 4 and 5 are special codes that stay) turned further by
// `angle` degrees: (code + angle / 90) mod 4.
constexpr int32_t AddQuarterTurns(int32_t code, int32_t angle) {
  if (code == 4 || code == 5) return code;
  return ((code + angle / 90) % 4 + 4) % 4;
}

// Whether all four coordinates lie within -0x7FFF..0x7FFF, the 16-bit device range.
template <Rect32 R>
constexpr bool RectFitsInt16(const R& r) {
  const auto fits = [](int32_t v) { return v >= -0x7FFF && v <= 0x7FFF; };
  return fits(r.x0) && fits(r.y0) && fits(r.x1) && fits(r.y1);
}

// The smallest pixel rectangle holding r: minima floored, maxima ceiled, a maximum beyond
// 0x7FFF0000 giving 0x7FFF.
IntRect RoundRectOutward(const FixedRect& r);
// Each coordinate << 16 (wrapping, no clamp); an empty r gives {0, 0, 0, 0}.
FixedRect IntRectToFixed(const IntRect& r);

}  // namespace scryva
