#pragma once
// Arc length along a cubic and the parts of a cubic between two parameters, for cutting dashes
// out of curves. Computed in doubles on raw 16.16 coordinates: the lengths of a long curve
// exceed 32 bits, and a dash end must land on the curve however far along it lies.

#include "runtime/fixed_point.h"

namespace scryva {

// The speed |B'(u)| at 17 evenly spaced parameters, taken to change linearly inside each of
// the 16 steps between them: a trapezoid per step, and no recursion, so a curve costs the same
// however it bends. Lengths are in raw 16.16 units.
class CubicArc {
 public:
  static constexpr int kSteps = 16;

  CubicArc(const FixedPoint& p0, const FixedPoint& c1, const FixedPoint& c2,
           const FixedPoint& p1);

  double Length() const { return start_[kSteps]; }
  // The length from parameter 0 to u (0 before the curve, the whole length after it).
  double DistanceAt(double u) const;
  // The parameter at which the length from 0 reaches `distance`, inside the step that holds it
  // by the root of the step's quadratic length.
  double ParameterAt(double distance) const;

 private:
  double speed_[kSteps + 1];
  double start_[kSteps + 1];  // the length up to each step
};

// The point of the cubic at u, rounded to the nearest raw unit; exactly p0 at 0 and p1 at 1.
FixedPoint CubicPointAt(const FixedPoint& p0, const FixedPoint& c1, const FixedPoint& c2,
                        const FixedPoint& p1, double u);

// The control points of the part of the cubic between u0 and u1, rounded; the ends are the
// curve's own end points exactly where u0 is 0 or u1 is 1.
void CubicPart(const FixedPoint (&curve)[4], double u0, double u1, FixedPoint (&out)[4]);

}  // namespace scryva
