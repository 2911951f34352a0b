#pragma once
// The colour of a fill or stroke in the target painter's colour space.

#include <cstdint>

#include "colour/icc/builtin_profiles.h"
#include "raster/paint_extent.h"
#include "runtime/fixed.h"

namespace scryva {

class ColorSpace;
class EngineContext;
class GraphicsState;
class PaintSource;

// The most colour components a target space has (DeviceN targets are not built).
inline constexpr int32_t kMaxPaintComponents = 32;

struct PaintColor {
  // False when the paint is no plain colour: a colorant None (it changes nothing), or a
  // pattern, which the caller paints through a pattern source of its own.
  bool paints = true;
  // A Pattern space: the caller notifies that the pattern was not drawn.
  bool pattern = false;
  int32_t count = 0;
  uint8_t bytes[kMaxPaintComponents] = {};
};

// The stroke or fill colour of the state converted into `target` (its rendering intent); a
// space without an object paints DeviceGray black. `darken`: see EmphasiseValue.
PaintColor MakePaintColor(EngineContext& ctx, GraphicsState& state, DocumentColorContext& colors,
                          ColorSpace& target, bool stroke, bool darken = false);

// Colour components (16.16, as many as `space` has) converted into `target` (the rendering
// intent's value converter), clamped into [0, 1.0] (darkened first with `darken`) and stored
// as bytes in `colour`.
void ConvertComponentsToPaintColor(EngineContext& ctx, ColorSpace& space, ColorSpace& target,
                                   int32_t rendering_intent, const Fixed* components,
                                   PaintColor& colour, bool darken = false);

// A component of an emphasised paint (the reflow view's text stands out from what is drawn
// around it): 0.2 more ink on a subtractive target, capped at 1.0; half the light on an
// additive one.
Fixed EmphasiseValue(Fixed value, bool subtractive);

// Full coverage of the colour through a constant alpha (clamped into [0, 1.0]): the colour
// premultiplied once, with the alpha's byte in the shape and alpha planes.
PaintSource* CreateAlphaColorSource(EngineContext& ctx, const PaintExtent& extent,
                                    const PaintColor& colour, Fixed alpha);

}  // namespace scryva
