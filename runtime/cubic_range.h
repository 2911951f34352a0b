#pragma once
// The part of a cubic Bezier curve between two parameters, as the control points of a new
// cubic.

#include <array>

#include "runtime/fixed_point.h"

namespace scryva {

// The parameters t0 and t1 with the powers the extraction needs, computed once per range.
struct CubicRange {
  Fixed t0 = 0;
  Fixed t1 = kFixedOne;
  Fixed d = kFixedOne;  // t1 - t0
  Fixed d2 = kFixedOne;
  Fixed d3 = kFixedOne;
  Fixed t0_squared = 0;
  Fixed t0_cubed = 0;

  void Set(Fixed start, Fixed end);
};

// One coordinate of the control points q0..q3 of the curve p0..p3 restricted to the range.
// q0 is p0 exactly when t0 = 0 and q3 is p3 exactly when t1 = 1.0.
std::array<Fixed, 4> ExtractCubicRangeAxis(Fixed p0, Fixed p1, Fixed p2, Fixed p3,
                                           const CubicRange& range);
// The control points of the part of p0..p3 between t0 and t1; a plain copy for 0..1.0.
std::array<FixedPoint, 4> ExtractCubicRange(const FixedPoint& p0, const FixedPoint& p1,
                                            const FixedPoint& p2, const FixedPoint& p3,
                                            Fixed t0, Fixed t1);

}  // namespace scryva
