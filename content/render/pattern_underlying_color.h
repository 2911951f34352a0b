#pragma once
// The colour an uncoloured tiling pattern paints with: the components given beside the
// pattern name, in the Pattern space's underlying space.

#include "content/render/paint_color.h"

namespace scryva {

// The stroke or fill colour of the state in its Pattern space's underlying space, converted
// into `target` (darkened with `darken`, see EmphasiseValue); `paints` is false when the
// Pattern space names no underlying space or the colour gives no components.
PaintColor MakeUnderlyingPatternColor(EngineContext& ctx, GraphicsState& state,
                                      DocumentColorContext& colors, ColorSpace& target,
                                      bool stroke, bool darken = false);

}  // namespace scryva
