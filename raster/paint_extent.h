#pragma once
// The extent of one paint operation.

#include <cstdint>

#include "runtime/fixed_rect.h"

namespace scryva {

class EngineContext;

// The device rectangle a paint may touch, and the columns over which its row buffers are laid
// out (normally the rectangle's own). Row buffers are written only inside the column range,
// so the rectangle must lie within it.
struct PaintExtent {
  IntRect rect;
  int32_t column_x0 = 0;
  int32_t column_x1 = 0;
};

// An extent whose column range is the rectangle's own.
constexpr PaintExtent MakePaintExtent(const IntRect& rect) { return {rect, rect.x0, rect.x1}; }

// Runtime code 1 unless a non-empty rectangle lies inside the column range.
void CheckPaintExtent(EngineContext& ctx, const PaintExtent& extent);

}  // namespace scryva
