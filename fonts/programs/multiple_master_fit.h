#pragma once
// Finding the point of a two-axis multiple-master design space whose blend has a requested
// stem thickness and advance width.

#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

enum class DesignFitOutcome : int32_t {
  kExact = 0,      // the blend has the requested stem and width
  kTooWide = 1,    // the nearest blend is wider than requested: the glyph is squeezed
  kTooNarrow = 2,  // narrower: the glyph is centred in its advance
};

struct DesignFit {
  // The blend weights of the four masters (16.16, summing to 1.0).
  Fixed weights[4] = {kFixedOne, 0, 0, 0};
  // The chosen point (16.16): within [0, 1] each without limits, within the octagon with
  // them (where weights may be negative: the blend extrapolates).
  Fixed x = 0;
  Fixed y = 0;
  // The width of the blend at the point, in the units of `widths`.
  Fixed blended_width = 0;
  DesignFitOutcome outcome = DesignFitOutcome::kExact;
};

// The region of the design space a glyph may be blended in beyond the unit square: eight
// values in 1/1024 of the square, in stored order L0..L7, that make the octagon with the
// vertices, in order around it, (-L0, 0), (-L1, 1), (0, 1 + L7), (1, 1 + L6), (1 + L2, 1),
// (1 + L3, 0), (1, -L5), (0, -L4). Zeros give the square itself; each value counts within
// [0, 1024].
using DesignLimits = int16_t[8];

// The design point for a stem thickness `stem` and a width `width` (16.16, design units),
// where the four masters (corners (0, 0), (1, 0), (0, 1), (1, 1)) have stems `stems` and
// widths `widths`, and stem and width are bilinear in between (and beyond). The allowed
// region is the unit square, or the glyph's octagon when `limits` is given. In order: an exact
// point in the region, edges included (of the two roots of the quadratic the larger first);
// else the point of the region's boundary with the requested stem whose width is nearest (the
// square's sides x = 0, y = 0, x = 1, y = 1, or the octagon's eight edges in vertex order);
// else the corner or vertex with the smallest 5 x |stem error| + |width error|. Candidates are
// compared from the last to the first, a later one winning only when strictly better.
// Degenerate coefficients (near-zero leading terms or denominators) fall to the next rule;
// nothing divides by zero.
DesignFit FitDesignPoint(const Fixed stems[4], const Fixed widths[4], Fixed stem, Fixed width,
                         const DesignLimits* limits = nullptr);

}  // namespace scryva
