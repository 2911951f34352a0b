#pragma once
// The one page matrix of the program: how a page box becomes pixels in a page slot and in a
// command-line picture alike, so that a slot at zoom s and a picture at 72 s dots per inch
// put every edge on the same pixel.

#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

struct PageMatrix {
  FixedMatrix matrix;
  // The turned and scaled box before the move to (0, 0).
  FixedRect bounds;
};

// The box turned by `turn` degrees (a quarter turn; the page's rotation is its negation),
// scaled by `scale` times the two factors with y pointing down, then moved so that the
// top-left corner of its bounds lies at (0, 0).
PageMatrix MakePageMatrix(const FixedRect& box, int32_t turn, Fixed scale, Fixed x_factor,
                          Fixed y_factor);

}  // namespace scryva
