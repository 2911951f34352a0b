#pragma once
// Whether a recorded path box can show inside the clip: the replay asks before it hands a path
// to the renderer, so paths wholly outside are neither filled nor stroked.

#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

// The least line width a stroke's visibility margin counts: a hairline still paints a pixel.
inline constexpr Fixed kHairlineMarginWidth = 6;
// 1.41421: the reach of a bevel or round join beyond the half width, as a miter factor.
inline constexpr Fixed kSquareRootOfTwo = 92687;

// True when `box` (grown for a stroke by half of width x max(miter limit, 1.41421), or by the
// whole width when that product overflows) and `clip` are both non-empty and overlap with a
// positive area; touching edges do not count.
bool StrokedBoundsIntersect(Fixed line_width, Fixed miter_limit, const FixedRect& clip,
                            const FixedRect& box, bool stroke);

// For content drawn through a matrix of its own (a range of a reflowed page): true when the
// user-space clip is unbounded or the clip cannot be mapped back (overflow); otherwise the clip
// is carried through user x range^-1 x user^-1 and tested as above. A singular range or user
// matrix maps the box nowhere: the box counts as invisible.
bool BoxMayTouchClip(const FixedMatrix& user, bool has_inverse, const FixedRect& user_clip,
                     const FixedMatrix& range, Fixed line_width, Fixed miter_limit,
                     const FixedRect& box, bool stroke);

}  // namespace scryva
