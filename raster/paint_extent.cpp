#include "raster/paint_extent.h"

#include "runtime/engine_error.h"

namespace scryva {

void CheckPaintExtent(EngineContext& ctx, const PaintExtent& extent) {
  if (RectIsEmpty(extent.rect)) return;
  if (extent.rect.x0 < extent.column_x0 || extent.rect.x1 > extent.column_x1) {
    ThrowRuntimeError(ctx, kOutOfRange);
  }
}

}  // namespace scryva
