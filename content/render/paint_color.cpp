#include "content/render/paint_color.h"

#include <algorithm>

#include "content/consumer/graphics_state.h"
#include "content/render/paint_alpha.h"
#include "raster/byte_math.h"
#include "raster/color_space.h"
#include "raster/constant_sources.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"

namespace scryva {

PaintColor MakePaintColor(EngineContext& ctx, GraphicsState& state, DocumentColorContext& colors,
                          ColorSpace& target, bool stroke, bool darken) {
  PaintColor colour;
  colour.count = std::min(target.ComponentCount(), kMaxPaintComponents);
  const ColorSpaceRef& space = state.Paint(stroke).Resolve(ctx, colors);
  if (space.family == kColorFamilyPattern) {
    colour.paints = false;
    colour.pattern = true;
    return colour;
  }
  if (space.paints_nothing) {
    colour.paints = false;
    return colour;
  }
  if (!space.space) {
    // No colour-space object: DeviceGray black.
    CountedHandle<ColorSpace> gray = GetDeviceColorSpace(ctx, colors, kDeviceGray);
    const Fixed black[1] = {0};
    ConvertComponentsToPaintColor(ctx, *gray, target, state.rendering_intent, black, colour,
                                  darken);
  } else {
    ConvertComponentsToPaintColor(ctx, *space.space, target, state.rendering_intent,
                                  state.CurrentColor(stroke).components, colour, darken);
  }
  return colour;
}

void ConvertComponentsToPaintColor(EngineContext& ctx, ColorSpace& space, ColorSpace& target,
                                   int32_t rendering_intent, const Fixed* components,
                                   PaintColor& colour, bool darken) {
  Fixed out[kMaxPaintComponents] = {};
  ColorConverter* converter =
      space.CreateValueConverter(target, rendering_intent, kConverterForValues, false);
  if (converter == nullptr) ThrowRuntimeError(ctx, kOutOfMemory);
  converter->ConvertPixel(reinterpret_cast<uint8_t*>(out), 4,
                          reinterpret_cast<const uint8_t*>(components), 4);
  const bool subtractive = target.IsSubtractive();
  for (int32_t k = 0; k < colour.count; ++k) {
    Fixed value = std::clamp<Fixed>(out[k], 0, kFixedOne);
    if (darken) value = EmphasiseValue(value, subtractive);
    colour.bytes[k] = FixedToByte(value);
  }
}

Fixed EmphasiseValue(Fixed value, bool subtractive) {
  // 13107 is 0.2 in 16.16.
  return subtractive ? std::min<Fixed>(value + 13107, kFixedOne) : value / 2;
}

PaintSource* CreateAlphaColorSource(EngineContext& ctx, const PaintExtent& extent,
                                    const PaintColor& colour, Fixed alpha) {
  const std::span<const uint8_t> bytes{colour.bytes, static_cast<size_t>(colour.count)};
  const uint8_t a = AlphaByte(alpha);
  if (a == 255) return CreateByteColorSource(ctx, extent, bytes);
  // The colour premultiplied by the alpha once, instead of a multiply per pixel.
  uint8_t premultiplied[kMaxPaintComponents] = {};
  for (int32_t k = 0; k < colour.count; ++k) {
    premultiplied[k] = static_cast<uint8_t>(Div255(a * colour.bytes[k]));
  }
  const PlaneCursor& c =
      *CreateByteColorSource(ctx, extent, {premultiplied, static_cast<size_t>(colour.count)})
           ->entries[0]
           .color;
  const PlaneCursor& m =
      *CreateConstantByteSource(ctx, extent, ClampAlpha(alpha))->entries[0].alpha;
  const PlaneDescriptor colour_plane{c.data, c.origin, c.steps};
  const PlaneDescriptor alpha_plane{m.data, m.origin, m.steps};
  return CreatePlanarSource(ctx, extent, &alpha_plane, &alpha_plane, &colour_plane);
}

}  // namespace scryva
