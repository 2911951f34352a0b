#include "viewer/layout/page_matrix.h"

namespace scryva {

PageMatrix MakePageMatrix(const FixedRect& box, int32_t turn, Fixed scale, Fixed x_factor,
                          Fixed y_factor) {
  const FixedMatrix scaled{FixedMul(scale, x_factor), 0, 0,
                           FixedMul(FixedNegate(scale), y_factor), 0, 0};
  PageMatrix out;
  out.matrix = RotateMatrixBefore(turn, scaled);
  out.bounds = TransformRectBounds(box, out.matrix);
  out.matrix.tx = FixedNegate(out.bounds.x0);
  out.matrix.ty = FixedNegate(out.bounds.y0);
  return out;
}

}  // namespace scryva
