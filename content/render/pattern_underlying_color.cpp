#include "content/render/pattern_underlying_color.h"

#include <algorithm>

#include "content/consumer/graphics_state.h"
#include "runtime/engine_context.h"

namespace scryva {

PaintColor MakeUnderlyingPatternColor(EngineContext& ctx, GraphicsState& state,
                                      DocumentColorContext& colors, ColorSpace& target,
                                      bool stroke, bool darken) {
  PaintColor colour;
  colour.count = std::min(target.ComponentCount(), kMaxPaintComponents);
  const ColorSpaceRef& space = state.Paint(stroke).Resolve(ctx, colors);
  const FetchedColor fetched = state.CurrentColor(stroke);
  if (space.family != kColorFamilyPattern || !space.has_underlying_space || !space.space ||
      fetched.components == nullptr) {
    colour.paints = false;
    return colour;
  }
  ConvertComponentsToPaintColor(ctx, *space.space, target, state.rendering_intent,
                                fetched.components, colour, darken);
  return colour;
}

}  // namespace scryva
