#pragma once
// The entries of the function-based, axial and radial shadings beyond the common ones.

#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"

namespace scryva {

class PdfObject;

struct FunctionShadingParams {
  // x0, x1, y0, y1.
  Fixed domain[4] = {0, kFixedOne, 0, kFixedOne};
  FixedMatrix matrix;
};

// Axial shadings use the first four coordinates, radial ones all six.
struct GradientShadingParams {
  double coords[6] = {};
  Fixed t0 = 0;
  Fixed t1 = kFixedOne;
  bool extend0 = false;
  bool extend1 = false;
};

// Domain and Matrix must be arrays of four and six numbers when present (code 2 otherwise).
FunctionShadingParams ReadFunctionShadingDict(const PdfObject& shading);
// Coords must be an array of `coord_count` numbers or more; Domain, when present, two numbers;
// Extend, when present, an array whose first two elements are booleans (code 2 otherwise).
GradientShadingParams ReadGradientShadingDict(const PdfObject& shading, int coord_count);

}  // namespace scryva
