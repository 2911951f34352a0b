#include "viewer/pages/page_separator.h"

#include <algorithm>
#include <cstdint>

#include "viewer/host/drawing_target.h"

namespace scryva {

namespace {

// A tile's far edge, kept inside 32 bits at the window's far end.
int32_t TileEnd(int64_t start, int32_t length) {
  return static_cast<int32_t>(std::min<int64_t>(start + length, INT32_MAX));
}

}  // namespace

ViewSurface& SeparatorStrip(EngineContext& ctx, ViewerHost& host, SeparatorStrips& strips,
                            bool vertical) {
  OwnedSlot<ViewSurface>& slot = vertical ? strips.vertical : strips.horizontal;
  if (slot) return *slot.Get();
  constexpr int32_t length = SeparatorStrips::kLength;
  OwnedSlot<ViewSurface> made;
  CreateViewSurfaceFor(ctx, host, made, vertical ? 1 : length, vertical ? length : 1);
  OffscreenBitmap& bitmap = made.Get()->Bitmap();
  // A new bitmap's bytes are whatever the host left in them: the gaps are cleared to black
  // first, then every other pair of pixels is lit.
  bitmap.FillRect({0, 0, made.Get()->Width(), made.Get()->Height()}, {0, 0, 0});
  for (int32_t i = 0; i < length; i += 4) {
    bitmap.FillRect(vertical ? IntRect{0, i, 1, i + 2} : IntRect{i, 0, i + 2, 1},
                    {255, 255, 255});
  }
  slot.TakeFrom(made);
  return *slot.Get();
}

void DrawPageSeparator(EngineContext& ctx, ViewerHost& host, SeparatorStrips& strips,
                       DrawingTarget& target, const IntRect& rect) {
  if (RectIsEmpty(rect)) return;
  const bool vertical = rect.x1 - rect.x0 < rect.y1 - rect.y0;
  const ViewSurface& strip = SeparatorStrip(ctx, host, strips, vertical);
  const int32_t w = strip.Width();
  const int32_t h = strip.Height();
  if (vertical) {
    for (int64_t y = rect.y0; y < rect.y1; y += h) {
      target.StretchCopy(strip.Bitmap(), 0, 0, w, h, rect.x0, static_cast<int32_t>(y), rect.x1,
                         TileEnd(y, h));
    }
  } else {
    for (int64_t x = rect.x0; x < rect.x1; x += w) {
      target.StretchCopy(strip.Bitmap(), 0, 0, w, h, static_cast<int32_t>(x), rect.y0,
                         TileEnd(x, w), rect.y1);
    }
  }
}

}  // namespace scryva
