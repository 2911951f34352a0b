#include "viewer/layout/render_key.h"

#include <utility>

#include "runtime/engine_error.h"
#include "viewer/layout/layout_arithmetic.h"
#include "viewer/layout/page_layout.h"

namespace scryva {

std::optional<RenderKey> ComputeRenderKey(const PageLayout& layout, int64_t page) {
  if (!layout.IsPageVisible(page)) return std::nullopt;
  const PageSlot& slot = layout.SlotOfPage(page);
  const int32_t angle = layout.view_transform.angle;
  RenderKey key;
  key.placement = slot.placement;
  key.rotation = NormalizeDegrees(int64_t{slot.geometry.rotate} + angle);
  key.x_factor = layout.params.x_factor;
  key.y_factor = layout.params.y_factor;
  if (angle == 90 || angle == 270) std::swap(key.x_factor, key.y_factor);
  key.scale = slot.scale;
  key.matrix = RotateMatrixAfter(angle, slot.matrix);
  key.box = RotateRectQuarterTurn(angle, IntRect{0, 0, slot.width, slot.height});
  return key;
}

bool RenderKeyEqual(const RenderKey& a, const RenderKey& b) {
  return a.placement == b.placement && a.matrix == b.matrix && a.box == b.box;
}

bool RenderKeySameOrientation(const RenderKey& a, const RenderKey& b) {
  return a.placement == b.placement && SignOf(a.matrix.a) == SignOf(b.matrix.a) &&
         SignOf(a.matrix.b) == SignOf(b.matrix.b) && SignOf(a.matrix.c) == SignOf(b.matrix.c) &&
         SignOf(a.matrix.d) == SignOf(b.matrix.d);
}

bool RenderKeyPlacementDiffers(const RenderKey& a, const RenderKey& b) {
  return a.placement != b.placement;
}

IntRect PageRectToWindow(const PageLayout& layout, int64_t page, const RenderKey& key,
                         const IntRect& r) {
  const std::optional<RenderKey> current = ComputeRenderKey(layout, page);
  if (!current) return {};
  // The rendering's box starts at the page rectangle's top-left corner in window orientation;
  // in a turned view that corner is not the rendering's pixel (0, 0) but the box's own.
  const WideRect page_rect = layout.view_transform.MapRect(layout.PageRect(page));
  const WidePoint origin = layout.ViewOriginInWindow();
  const int32_t dx = LowWord(page_rect.x0 - origin.x - current->box.x0);
  const int32_t dy = LowWord(page_rect.y0 - origin.y - current->box.y0);
  const PixelSize window = layout.PixelExtent();
  IntRect out;
  if (RenderKeyEqual(*current, key)) {
    out = OffsetRectSaturated(r, dx, dy);
  } else if (RenderKeySameOrientation(*current, key)) {
    const std::optional<FixedMatrix> inverse = InvertMatrix(key.matrix);
    if (!inverse) ThrowRuntimeError(layout.Context(), kMalformed);
    out = OffsetRectSaturated(
        TransformIntRectOutward(r, ConcatMatrix(*inverse, current->matrix)), dx, dy);
  } else {
    return {};
  }
  if (out.x1 < 0 || out.x0 >= window.width || out.y1 < 0 || out.y0 >= window.height) return {};
  return out;
}

}  // namespace scryva
