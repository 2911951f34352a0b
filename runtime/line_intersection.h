#pragma once
// Where two lines, or two segments, cross.

#include <optional>

#include "runtime/fixed_point.h"

namespace scryva {

// The crossing point of the infinite lines p1-p2 and p3-p4; nothing for parallel lines or a
// point beyond the 16.16 range.
std::optional<FixedPoint> IntersectLines(const FixedPoint& p1, const FixedPoint& p2,
                                         const FixedPoint& p3, const FixedPoint& p4);
// The crossing point of the segments p1-p2 and p3-p4, clamped to the first segment; nothing
// unless they cross. An end point of one segment lying exactly on the other's line counts as
// lying on its non-negative side, so segments that only touch meet or not depending on their
// directions.
std::optional<FixedPoint> IntersectSegments(const FixedPoint& p1, const FixedPoint& p2,
                                            const FixedPoint& p3, const FixedPoint& p4);

}  // namespace scryva
