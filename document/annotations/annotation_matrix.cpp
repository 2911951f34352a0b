#include "document/annotations/annotation_matrix.h"

#include "document/annotations/annotation_flags.h"
#include "runtime/engine_error.h"
#include "runtime/wrapping_int.h"

namespace scryva {

namespace {

Fixed Determinant(const FixedMatrix& m) {
  return WrapSub32(FixedMul(m.a, m.d), FixedMul(m.b, m.c));
}

Fixed UnitBySign(Fixed v) { return v > 0 ? kFixedOne : -kFixedOne; }

// The turn of the view without its scale: each non-zero term of `orientation` becomes +-1.0
// by its sign. The view turns in device space, whose y runs down: read in default user space,
// whose y runs up, the same matrix turns the other way, so it is the turn that undoes the
// view's.
FixedMatrix TurnOf(const FixedMatrix& s) {
  FixedMatrix r = s;
  if (s.a == 0) {
    r.b = UnitBySign(s.b);
    r.c = UnitBySign(s.c);
  } else {
    r.a = UnitBySign(s.a);
    r.d = UnitBySign(s.d);
  }
  r.tx = 0;
  r.ty = 0;
  return r;
}

}  // namespace

std::optional<FixedMatrix> AdjustAnnotationMatrix(EngineContext& ctx, int32_t flags,
                                                  const FixedRect& rect,
                                                  const FixedMatrix& matrix,
                                                  const FixedRect& bbox,
                                                  const FixedMatrix& orientation,
                                                  const FixedMatrix& page_to_device) {
  FixedRect r = rect;
  if ((flags & kAnnotationNoZoom) != 0) {
    const Fixed ratio = FixedDiv(Determinant(page_to_device), Determinant(orientation));
    const Fixed zoom = FixedSqrt(FixedAbs(ratio));
    // Only an enlarged page shrinks the rectangle: at or below the nominal size it stays.
    if (zoom > kFixedOne) {
      r.x1 = WrapAdd32(r.x0, FixedDiv(WrapSub32(r.x1, r.x0), zoom));
      r.y0 = WrapSub32(r.y1, FixedDiv(WrapSub32(r.y1, r.y0), zoom));
    }
  }
  const FixedRect bounds = TransformRectBounds(bbox, matrix);
  const Fixed width = WrapSub32(bounds.x1, bounds.x0);
  const Fixed height = WrapSub32(bounds.y1, bounds.y0);
  // A box that the matrix flattens has nothing to scale onto the rectangle.
  if (width <= 0 || height <= 0) return std::nullopt;
  const Fixed sx = FixedDiv(WrapSub32(r.x1, r.x0), width);
  const Fixed sy = FixedDiv(WrapSub32(r.y1, r.y0), height);
  const FixedMatrix fit{sx, 0, 0, sy, WrapSub32(r.x0, FixedMul(sx, bounds.x0)),
                        WrapSub32(r.y0, FixedMul(sy, bounds.y0))};
  FixedMatrix m = ConcatMatrix(matrix, fit);
  if ((flags & kAnnotationNoRotate) != 0) {
    FixedMatrix about = TurnOf(orientation);
    // Terms that no turn has (a scale with a skew) leave nothing to turn back by.
    if (!InvertMatrix(about)) ThrowRuntimeError(ctx, kMalformed);
    // Turned about the rectangle's upper-left corner, which stays where it is.
    const Fixed x = rect.x0;
    const Fixed y = rect.y1;
    about.tx = WrapSub32(WrapSub32(x, FixedMul(about.a, x)), FixedMul(about.c, y));
    about.ty = WrapSub32(WrapSub32(y, FixedMul(about.b, x)), FixedMul(about.d, y));
    m = ConcatMatrix(m, about);
  }
  return m;
}

}  // namespace scryva
