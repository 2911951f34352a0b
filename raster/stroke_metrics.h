#pragma once
// What a stroke needs to know before any segment is offset: the width it really draws with,
// whether it is a hairline, the tolerances mapped back into user space, the box outside which
// nothing it draws can be seen, and the scale at which very wide strokes are computed.

#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"
#include "runtime/small_int_array.h"
#include "raster/stroke_params.h"

namespace scryva {

class EngineContext;

// Strokes thinner than this many device pixels (0.3) are drawn as hairlines.
inline constexpr Fixed kHairlineDeviceWidth = 19661;
// Widths above this are computed at a scale that brings them to about 1.0.
inline constexpr Fixed kWideStrokeLimit = 0x59FFFF;

// FixedMul(s_max, width) < 0.3 device pixel, with a saturating product: a huge width is never
// taken for a hairline.
bool IsHairlineStroke(const StrokeParams& params, const FixedMatrix& m);

struct AdjustedWidth {
  Fixed user = 0;    // the width the outline is built with, never negative
  Fixed device = 0;  // the device width it was derived from
};
// Under a nearly uniform matrix a quarter device pixel is taken off the width, because the
// coverage grid lights every cell an edge touches and would draw the stroke that much wider.
AdjustedWidth AdjustedLineWidth(const StrokeParams& params, const FixedMatrix& m);

// The device clip mapped back into user space and grown by the reach of joins and caps (twice
// the width times the miter limit, saturating); unbounded when the matrix cannot be inverted.
// With a scale, the box is divided by it before it is grown (the width is then in units of the
// scale): grown first, a box far from the origin would saturate and lose its sides.
FixedRect StrokeCullBounds(const StrokeParams& params, Fixed width, const IntRect& device_clip,
                           const FixedMatrix& m, Fixed scale = kFixedOne);
// The device clip mapped back into user space, divided by the scale and grown by `reach` on
// every side.
FixedRect StrokeCullBoundsGrownBy(Fixed reach, const IntRect& device_clip, const FixedMatrix& m,
                                  Fixed scale = kFixedOne);

// Whether both points lie beyond one and the same side of the box (the segment cannot reach
// the box then).
bool LineCullTest(const FixedRect& box, const FixedPoint& a, const FixedPoint& b);

struct StrokeMetrics {
  // Throws runtime code 6 when a width over 90 units cannot be brought below 90 by a scale.
  StrokeMetrics(EngineContext& ctx, const StrokeParams& params, const IntRect& device_clip,
                const FixedMatrix& m);

  bool Dashed() const { return dash_lengths.Count() != 0; }

  const StrokeParams* params;
  FixedMatrix matrix;
  Fixed scale = kFixedOne;
  Fixed dash_phase = 0;
  SmallIntArray<8> dash_lengths;  // empty when the stroke is solid
  Fixed device_pixel = 0;
  FixedRect cull{};
  // The box for a stroke without joins (a dash of one straight piece), grown by the width: its
  // caps reach at most sqrt(2) half widths, however long a miter the joins elsewhere may draw.
  FixedRect cap_cull{};
  // The device clip itself: where the boxes above are unbounded (a matrix whose inverse does
  // not fit 16.16), dashes are culled against it in device space.
  IntRect clip_rect{};
  Fixed quarter_pixel = 64;
  // The chord tolerance for flattening curves before they are offset; 0 when curves are
  // offset by fitted cubics instead.
  Fixed flatten_tolerance = 64;
  bool hairline = false;
  Fixed width = 0;
  Fixed half_width = 0;
  Fixed half_width_squared = 0;
};

}  // namespace scryva
