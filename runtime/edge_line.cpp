#include "runtime/edge_line.h"

namespace scryva {

Fixed EdgeLine::Slope() {
  if (!slope_valid) {
    slope = FixedDiv(FixedSubSaturated(y0, y1), FixedSubSaturated(x0, x1));
    slope_valid = true;
  }
  return slope;
}

Fixed EdgeLine::InverseSlope() {
  if (!inverse_slope_valid) {
    inverse_slope = FixedDiv(FixedSubSaturated(x0, x1), FixedSubSaturated(y0, y1));
    inverse_slope_valid = true;
  }
  return inverse_slope;
}

Fixed EdgeYAtX(EdgeLine& edge, Fixed x) {
  return FixedAddSaturated(edge.y0, FixedMul(FixedSubSaturated(x, edge.x0), edge.Slope()));
}

Fixed EdgeXAtY(EdgeLine& edge, Fixed y) {
  return FixedAddSaturated(edge.x0, FixedMul(FixedSubSaturated(y, edge.y0), edge.InverseSlope()));
}

}  // namespace scryva
