#include "content/render/stroked_bounds.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace scryva {

namespace {

// first then second, every product and sum checked.
std::optional<FixedMatrix> ConcatChecked(const FixedMatrix& m, const FixedMatrix& n) {
  bool overflow = false;
  auto sum = [&](Fixed p, Fixed q) {
    const int64_t s = int64_t{p} + q;
    if (s > INT32_MAX || s < INT32_MIN) overflow = true;
    return SaturateInt32(s);
  };
  auto mul = [&](Fixed p, Fixed q) { return FixedMulChecked(p, q, overflow); };
  FixedMatrix r;
  r.a = sum(mul(m.a, n.a), mul(m.b, n.c));
  r.b = sum(mul(m.a, n.b), mul(m.b, n.d));
  r.c = sum(mul(m.c, n.a), mul(m.d, n.c));
  r.d = sum(mul(m.c, n.b), mul(m.d, n.d));
  r.tx = sum(sum(mul(m.tx, n.a), mul(m.ty, n.c)), n.tx);
  r.ty = sum(sum(mul(m.tx, n.b), mul(m.ty, n.d)), n.ty);
  if (overflow) return std::nullopt;
  return r;
}

}  // namespace

bool StrokedBoundsIntersect(Fixed line_width, Fixed miter_limit, const FixedRect& clip,
                            const FixedRect& box, bool stroke) {
  FixedRect grown = box;
  if (stroke) {
    const Fixed width = line_width == 0 ? kHairlineMarginWidth : line_width;
    bool overflow = false;
    const Fixed reach = FixedMulChecked(width, std::max(miter_limit, kSquareRootOfTwo), overflow);
    const int64_t margin = overflow ? int64_t{width} : int64_t{reach} / 2;
    grown = {SaturateInt32(box.x0 - margin), SaturateInt32(box.y0 - margin), SaturateInt32(box.x1 + margin),
             SaturateInt32(box.y1 + margin)};
  }
  if (RectIsEmpty(grown) || RectIsEmpty(clip)) return false;
  return std::max(grown.x0, clip.x0) < std::min(grown.x1, clip.x1) &&
         std::max(grown.y0, clip.y0) < std::min(grown.y1, clip.y1);
}

bool BoxMayTouchClip(const FixedMatrix& user, bool has_inverse, const FixedRect& user_clip,
                     const FixedMatrix& range, Fixed line_width, Fixed miter_limit,
                     const FixedRect& box, bool stroke) {
  if (!has_inverse || user_clip.x0 == static_cast<Fixed>(0x80000001)) return true;
  const std::optional<FixedMatrix> range_inverse = InvertMatrix(range);
  if (!range_inverse) return false;
  std::optional<FixedMatrix> m = range_inverse;
  if (user != kIdentityMatrix) {
    const std::optional<FixedMatrix> user_inverse = InvertMatrix(user);
    if (!user_inverse) return false;
    m = ConcatChecked(user, *range_inverse);
    if (!m) return true;
    m = ConcatChecked(*m, *user_inverse);
    if (!m) return true;
  }
  if (!TransformFitsRange(*m, user_clip)) return true;
  const FixedRect clip = TransformRectBounds(user_clip, *m);
  return StrokedBoundsIntersect(line_width, miter_limit, clip, box, stroke);
}

}  // namespace scryva
