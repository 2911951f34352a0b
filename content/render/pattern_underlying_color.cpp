#include "content/render/pattern_underlying_color.h"

#include <algorithm>

#include "content/consumer/graphics_state.h"
#include "raster/color_space.h"
#include "raster/constant_sources.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"

namespace scryva {

PaintColor MakeUnderlyingPatternColor(EngineContext& ctx, GraphicsState& state,
                                      DocumentColorContext& colors, ColorSpace& target,
                                      bool stroke) {
  PaintColor colour;
  colour.count = std::min(target.ComponentCount(), kMaxPaintComponents);
  const ColorSpaceRef& space = state.Paint(stroke).Resolve(ctx, colors);
  const FetchedColor fetched = state.CurrentColor(stroke);
  if (space.family != kColorFamilyPattern || !space.has_underlying_space || !space.space ||
      fetched.components == nullptr) {
    colour.paints = false;
    return colour;
  }
  Fixed out[kMaxPaintComponents] = {};
  ColorConverter* converter = space.space->CreateValueConverter(
      target, state.rendering_intent, kConverterForValues, false);
  if (converter == nullptr) ThrowRuntimeError(ctx, kOutOfMemory);
  converter->ConvertPixel(reinterpret_cast<uint8_t*>(out), 4,
                          reinterpret_cast<const uint8_t*>(fetched.components), 4);
  for (int32_t k = 0; k < colour.count; ++k) {
    colour.bytes[k] = FixedToByte(std::clamp<Fixed>(out[k], 0, kFixedOne));
  }
  return colour;
}

}  // namespace scryva
