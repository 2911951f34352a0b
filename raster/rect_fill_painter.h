#pragma once
// A one-colour Normal fill of an axis-aligned rectangle written straight into a painter's
// 4-byte pixels, row by row: the edge pixels through their coverage, the inside as one solid
// span, without the stage chain a general fill is drawn through. The bytes are the chain's.

#include <cstdint>

namespace scryva {

class AxisRectCoverage;
class EngineContext;
class GroupPainter;

// Paints `paint` (premultiplied B, G, R, alpha) through the rectangle's coverage into the
// painter, as CompositePaintInto of the masked paint would with Normal and no clip; false,
// painting nothing, when the painter's pixels are not 4-byte pixels read where they are
// written (its own planes as its result).
bool PaintAxisRectInPlace(EngineContext& ctx, GroupPainter& painter,
                          const AxisRectCoverage& coverage, const uint8_t paint[4]);

}  // namespace scryva
