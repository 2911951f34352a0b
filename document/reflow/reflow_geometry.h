#pragma once
// The geometry the reflow's page analysis measures lines, figures and links with. Sums and
// products of coordinates are taken in 64 bits: a page may place text and pictures far out,
// and a comparison must not wrap into its opposite.

#include <cstdint>

#include "document/text/capture_line_state.h"
#include "document/text/direction_box.h"
#include "document/text/text_position.h"
#include "runtime/fixed.h"
#include "runtime/fixed_rect.h"

namespace scryva {

// Halves x and y together (toward zero) while either magnitude is 90.0 or more, so that their
// squares fit; returns the length of what is left. Only the direction survives.
Fixed ReduceVectorLength(Fixed& x, Fixed& y);

// Equal page, operator, run, glyph and character indices and end flags.
bool TextPositionEqual(const TextPosition& a, const TextPosition& b);

// A device rectangle as a free box whose frame is the quarter turn of the x axis nearest
// (dx, dy); along x, across y when the direction is no quarter turn of it.
DirectionBox RectangleBox(const FixedRect& rect, Fixed dx, Fixed dy);

// Whether two boxes share an area. Boxes at an angle other than a quarter turn are compared as
// the quadrilaterals they are in device space.
bool DirectionBoxesOverlap(const DirectionBox& a, const DirectionBox& b);

// The smallest rectangle holding both (no emptiness rule: the line rectangles are unions of
// run rectangles).
FixedRect UnionBox(const FixedRect& a, const FixedRect& b);

// The start of the line's last run, moved back to where the glyph box begins when the run has
// no length along its writing direction.
FixedPoint LineOrigin(const CaptureLineState& line);

struct LineAscentDescent {
  Fixed ascent = 0;
  Fixed descent = 0;
};
// How far the line's full box reaches above and below the line's origin.
LineAscentDescent LineExtents(const CaptureLineState& line);

}  // namespace scryva
