#include "viewer/layout/view_transform.h"

#include "runtime/fixed.h"
#include "runtime/wrapping_int.h"

namespace scryva {

ViewTransform ViewTransform::ForRect(int32_t angle, const WideRect& r) {
  const auto neg = [](int64_t v) { return WrapSub64(0, v); };
  switch (angle) {
    case 90: return {angle, r.y1, neg(r.x0)};
    case 180: return {angle, r.x1, r.y1};
    case 270: return {angle, neg(r.y0), r.x1};
    default: return {0, neg(r.x0), neg(r.y0)};
  }
}

WideRect ViewTransform::MapRect(const WideRect& r) const {
  return TranslateWideRect(RotateWideRect(angle, r), tx, ty);
}

WidePoint ViewTransform::MapPoint(const WidePoint& p) const {
  const WidePoint turned = RotatePoint64(angle, p);
  return {WrapAdd64(turned.x, tx), WrapAdd64(turned.y, ty)};
}

WideRect ViewTransform::UnmapRect(const WideRect& r) const {
  // Negating the translation saturates too: INT64_MIN moves as far as INT64_MAX would.
  const auto neg = [](int64_t v) { return v == INT64_MIN ? INT64_MAX : -v; };
  return RotateWideRect(InvertQuarterTurn(angle), TranslateWideRect(r, neg(tx), neg(ty)));
}

WidePoint ViewTransform::UnmapPoint(const WidePoint& p) const {
  return RotatePoint64(InvertQuarterTurn(angle), {WrapSub64(p.x, tx), WrapSub64(p.y, ty)});
}

WidePoint RotatePointInExtent(const WidePoint& p, int32_t angle, int64_t width, int64_t height) {
  switch (angle) {
    case 90: return {WrapSub64(width, p.y), p.x};
    case 180: return {WrapSub64(width, p.x), WrapSub64(height, p.y)};
    case 270: return {p.y, WrapSub64(height, p.x)};
    default: return p;
  }
}

}  // namespace scryva
