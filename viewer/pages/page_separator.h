#pragma once
// The dashed line between reflowed pages: a one-pixel line of two white pixels and two black
// ones, tiled from a cached strip surface across the rectangle it must cover.

#include "runtime/fixed_rect.h"
#include "viewer/pages/view_surface.h"
#include "viewer/session/owned_slot.h"

namespace scryva {

class DrawingTarget;
class EngineContext;
class ViewerHost;

// The two strips of a view, made on first use and kept with it.
struct SeparatorStrips {
  static constexpr int32_t kLength = 300;
  OwnedSlot<ViewSurface> vertical;
  OwnedSlot<ViewSurface> horizontal;
};

// The strip of that orientation (1 x 300 or 300 x 1), made on the main task when there is
// none yet. Runtime code 0 when the host makes no bitmap.
ViewSurface& SeparatorStrip(EngineContext& ctx, ViewerHost& host, SeparatorStrips& strips,
                            bool vertical);

// Tiles the strip over `rect` (window pixels) along its longer side; the last tile may reach
// past it.
void DrawPageSeparator(EngineContext& ctx, ViewerHost& host, SeparatorStrips& strips,
                       DrawingTarget& target, const IntRect& rect);

}  // namespace scryva
