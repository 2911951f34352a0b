#pragma once
// Finished regions leave the engine here: a source's colour bytes are written into the host
// bitmap, 16-bit RGB565 with a 2 x 2 ordered dither, 24-bit or 32-bit, either stored or XORed
// (overlays that vanish when drawn twice).

#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/fixed_rect.h"
#include "raster/offscreen_bitmap.h"
#include "raster/paint_extent.h"

namespace scryva {

class EngineContext;
class PaintSource;
class SpanRegion;

// Pixel kinds of a raster: 1 RGB565 (native halfword), 2 RGB565 with its bytes swapped,
// 3 B, G, R, 4 B, G, R, unused, 5 unused, R, G, B. Any other kind writes nothing.
enum RasterKind : int32_t {
  kRasterRgb565 = 1,
  kRasterRgb565Swapped = 2,
  kRasterBgr24 = 3,
  kRasterBgrx32 = 4,
  kRasterXrgb32 = 5,
};

// A point in raster pixels.
struct RasterPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// The dither offsets of RGB565 by (row & 1) x 2 + (column & 1).
inline constexpr int32_t kDither565RedBlue[4] = {0, 5, 7, 2};
inline constexpr int32_t kDither565Green[4] = {0, 2, 3, 1};

// The RGB565 halfword of one pixel at dither index d (0 to 3).
uint16_t Rgb565Value(int32_t red, int32_t green, int32_t blue, int32_t d);

// Writes the extent, moved to `position` in the raster, from `source` (whose origin lies at
// `origin` in the raster): only the columns inside a flagged span of `region` (extent
// coordinates; null: every column), and only where the source column lies inside the
// extent, so a source over a buffer is never read outside it. The raster is locked for the write. Only the source's
// colour is read; every entry must have three colour components (or one shared byte), else
// runtime code 1. `flag` is carried for the callers and changes nothing.
void DrawBufferToTarget(const BitmapTarget& target, EngineContext& ctx, RasterPoint position,
                        const PaintExtent& extent, const SpanRegion* region, RasterPoint origin,
                        PaintSource& source, uint8_t flag);
// The same, XORing the colour into the raster; an entry whose colour is the zero plane
// changes nothing.
void DrawSourceToTarget(const BitmapTarget& target, EngineContext& ctx, RasterPoint position,
                        const PaintExtent& extent, const SpanRegion* region, RasterPoint origin,
                        PaintSource& source, uint8_t flag);

// Fills `rect` (source coordinates, moved by origin - position into the extent) with one
// colour of three 16.16 components, each clamped into [0, 1.0].
void FillTargetRect(EngineContext& ctx, RasterPoint position, const SpanRegion* region,
                    RasterPoint origin, const IntRect& rect, Fixed c1, Fixed c2, Fixed c3,
                    const BitmapTarget& target);

}  // namespace scryva
