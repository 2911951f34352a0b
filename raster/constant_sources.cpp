#include "raster/constant_sources.h"

#include <algorithm>

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "raster/plane_buffer.h"

namespace scryva {

namespace {

// A one-pixel plane over the unbounded rectangle holding `bytes` as its components; with
// `channels` -1, one byte shared by every channel.
PlaneBuffer* ConstantPlane(EngineContext& ctx, int32_t channels,
                           std::span<const uint8_t> bytes) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  PlaneBuffer* buffer = arena.New<PlaneBuffer>(arena);
  buffer->Allocate(ctx, kUnboundedIntRect, InitPlaneFormat(channels, true, true), true);
  const PlaneSteps& steps = buffer->Steps();
  for (size_t k = 0; k < bytes.size(); ++k) {
    buffer->Data()[steps.first_offset + static_cast<int32_t>(k) * steps.component_step] = bytes[k];
  }
  return buffer;
}

}  // namespace

PlanarSource* CreateByteColorSource(EngineContext& ctx, const PaintExtent& extent,
                                    std::span<const uint8_t> components) {
  PlaneBuffer* color =
      ConstantPlane(ctx, static_cast<int32_t>(components.size()), components);
  const PlaneDescriptor opaque = OpaquePlane();
  const PlaneDescriptor color_plane = color->Descriptor();
  return CreatePlanarSource(ctx, extent, &opaque, &opaque, &color_plane);
}

PlanarSource* CreateRgbColorSource(EngineContext& ctx, const PaintExtent& extent, Fixed red,
                                   Fixed green, Fixed blue) {
  const auto byte = [](Fixed v) { return FixedToByte(std::clamp<Fixed>(v, 0, kFixedOne)); };
  const uint8_t bytes[3] = {byte(red), byte(green), byte(blue)};
  return CreateByteColorSource(ctx, extent, bytes);
}

PlanarSource* CreateConstantByteSource(EngineContext& ctx, const PaintExtent& extent,
                                       Fixed value) {
  const uint8_t byte[1] = {FixedToByte(std::clamp<Fixed>(value, 0, kFixedOne))};
  const PlaneDescriptor descriptor = ConstantPlane(ctx, -1, byte)->Descriptor();
  return CreatePlanarSource(ctx, extent, &descriptor, &descriptor, &descriptor);
}

PlanarSource* CreateEmptySource(EngineContext& ctx, const PaintExtent& extent) {
  const PlaneDescriptor zero = ZeroPlane();
  return CreatePlanarSource(ctx, extent, &zero, &zero, &zero);
}

PlaneTriple CreateArenaPixelBuffer(EngineContext& ctx, PixelLayout layout,
                                   const PaintExtent& extent) {
  layout.constant_in_y = true;
  Arena& arena = ctx.CurrentTask().TransientArena();
  const IntRect rect{extent.column_x0, extent.rect.y0,
                     std::max(extent.column_x0, extent.column_x1), extent.rect.y1};
  PixelBuffer* buffer = arena.New<PixelBuffer>(ctx, arena, rect, layout, false);
  return {MakePlaneCursorOnArena(arena, buffer->StoredShape()),
          MakePlaneCursorOnArena(arena, buffer->StoredAlpha()),
          MakePlaneCursorOnArena(arena, buffer->StoredColor())};
}

PlaneTriple CreateMaskRowBuffer(EngineContext& ctx, int32_t shape_mode, int32_t alpha_mode,
                                bool has_color, int32_t channels, const PaintExtent& extent) {
  return CreateArenaPixelBuffer(
      ctx, PixelLayout(channels, shape_mode, alpha_mode, has_color, false, true), extent);
}

}  // namespace scryva
