#pragma once
// Paint sources of constant values: colours, single bytes, nothing at all; and the one-row
// pixel buffers that stages paint into.

#include <cstdint>
#include <span>

#include "runtime/fixed.h"
#include "raster/paint_extent.h"
#include "raster/paint_source.h"
#include "raster/pixel_layout.h"

namespace scryva {

class EngineContext;

// A 16.16 value in [0, 1.0] as a byte: 1.0 gives 255, 0.5 gives 127.
constexpr uint8_t FixedToByte(Fixed v) {
  return static_cast<uint8_t>((v - (v > 0x7FFF ? 1 : 0)) >> 8);
}

// Full coverage, opaque, and the colour `components` (component 0 first) at every pixel.
PlanarSource* CreateByteColorSource(EngineContext& ctx, const PaintExtent& extent,
                                    std::span<const uint8_t> components);
// The same for three 16.16 components in [0, 1.0].
PlanarSource* CreateRgbColorSource(EngineContext& ctx, const PaintExtent& extent, Fixed red,
                                   Fixed green, Fixed blue);
// Shape, alpha and colour all read one byte, FixedToByte(value).
PlanarSource* CreateConstantByteSource(EngineContext& ctx, const PaintExtent& extent,
                                       Fixed value);
// Shape, alpha and colour all read the zero plane: nothing is painted.
PlanarSource* CreateEmptySource(EngineContext& ctx, const PaintExtent& extent);

// A one-row pixel buffer (the layout made constant in y) over the extent's columns and rows,
// on the current task's transient arena; cursors over its stored planes, null where absent.
PlaneTriple CreateArenaPixelBuffer(EngineContext& ctx, PixelLayout layout,
                                   const PaintExtent& extent);
// The same for the layout of those modes (PixelLayout's shape and alpha modes), colour flag
// and channel count: the row that a mask or a masked paint is computed into.
PlaneTriple CreateMaskRowBuffer(EngineContext& ctx, int32_t shape_mode, int32_t alpha_mode,
                                bool has_color, int32_t channels, const PaintExtent& extent);

}  // namespace scryva
