#pragma once
// A line of the outcode clipper, with its slopes computed on first use.

#include "runtime/fixed.h"

namespace scryva {

struct EdgeLine {
  Fixed x0 = 0;
  Fixed y0 = 0;
  Fixed x1 = 0;
  Fixed y1 = 0;
  // The owner clears both flags whenever it gives the line new end points.
  bool slope_valid = false;
  bool inverse_slope_valid = false;
  Fixed slope = 0;
  Fixed inverse_slope = 0;

  // dy / dx and dx / dy, each computed once (differences and quotient saturating).
  Fixed Slope();
  Fixed InverseSlope();
};

// y of the line at x, and x at y; the sums saturate, the product wraps.
Fixed EdgeYAtX(EdgeLine& edge, Fixed x);
Fixed EdgeXAtY(EdgeLine& edge, Fixed y);

}  // namespace scryva
