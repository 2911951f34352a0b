#pragma once
// Circular arcs of round joins, caps and dots as cubics of at most a quarter turn each.

#include <cstdint>

#include "runtime/fixed_point.h"

namespace scryva {

class OutlineEmitter;

// The handle factor 4/3 tan(theta / 4) of a cubic spanning the angle theta whose cosine is
// i / 128, in 16.16 (36194 for a quarter turn, 0 for none). Indices outside 0..128 are
// clamped.
Fixed ArcHandleFactor(int64_t index);

// The arc from `from` (= from_centre + a) to `to` (= to_centre + b) around the midpoint of the
// two centres, turning clockwise (y up) when `clockwise`, else counter-clockwise; |a| and |b|
// are about `radius`. Writes up to four cubics; nothing when the radius is not positive.
void EmitRoundArc(OutlineEmitter& emitter, const FixedPoint& from_centre, const FixedPoint& from,
                  const FixedPoint& to_centre, const FixedPoint& to, Fixed radius,
                  bool clockwise);

// Two quarter-circle cubics from centre + v around to centre - v, through centre + (v.y, -v.x).
void EmitSemicircle(OutlineEmitter& emitter, const FixedPoint& centre, const FixedPoint& v);

}  // namespace scryva
