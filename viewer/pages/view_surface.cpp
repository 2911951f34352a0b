#include "viewer/pages/view_surface.h"

#include <algorithm>
#include <cstring>

#include "runtime/accounted_memory.h"
#include "runtime/engine_error.h"
#include "runtime/main_task_call.h"
#include "viewer/host/viewer_host.h"

namespace scryva {

ViewSurface::ViewSurface(EngineContext& ctx, ViewerHost& host, int32_t width, int32_t height)
    : width_(width), height_(height), host_(host), ctx_(ctx) {
  BitmapCall call{&host, nullptr, width, height};
  HostCallBitmap(ctx, call);
  bitmap_ = call.bitmap;
  if (bitmap_ == nullptr) ThrowRuntimeError(ctx, kOutOfMemory);
}

ViewSurface::~ViewSurface() {
  BitmapCall call{&host_, bitmap_, 0, 0};
  TryRun(ctx_, [&] { HostCallBitmap(ctx_, call); });
}

void HostCallBitmap(EngineContext& ctx, BitmapCall& call) {
  CallOnMainTask(ctx, [&] {
    if (call.bitmap == nullptr) {
      if (call.width > 0 && call.height > 0) {
        call.bitmap = call.host->CreateOffscreenBitmap(call.width, call.height);
      }
    } else {
      call.host->DestroyOffscreenBitmap(call.bitmap);
    }
  });
}

void HostCallCopyBitmap(EngineContext& ctx, const CopyCall& call) {
  CallOnMainTask(ctx, [&] {
    if (call.stretch) {
      call.destination->StretchFrom(*call.source, call.source_rect, call.destination_rect);
    } else {
      call.destination->CopyFrom(*call.source, call.source_x, call.source_y,
                                 call.destination_rect);
    }
  });
}

void HostCallScrollBitmap(EngineContext& ctx, const ScrollCall& call) {
  CallOnMainTask(ctx, [&] { call.bitmap->Scroll(call.dx, call.dy); });
}

void CopySurfaceArea(ViewSurface& destination, const ViewSurface& source,
                     const IntRect& source_rect, const IntRect& destination_rect) {
  CopyCall call;
  call.destination = &destination.Bitmap();
  call.source = &source.Bitmap();
  call.source_x = source_rect.x0;
  call.source_y = source_rect.y0;
  call.source_rect = source_rect;
  call.destination_rect = destination_rect;
  call.stretch = true;
  HostCallCopyBitmap(destination.Context(), call);
}

namespace {

// Rows move one memory block each; when they move down the last row goes first, so that no
// row is overwritten before it has moved, and memmove copes with the sideways overlap.
// Computed in 64 bits: a delta of any size is just "nothing moves".
template <int32_t kBytes>
void ScrollRows(int32_t dx, int32_t dy, int32_t width, int32_t height, uint8_t* rows,
                int32_t stride) {
  const int64_t w = width;
  const int64_t h = height;
  const int64_t x0 = std::max<int64_t>(0, -int64_t{dx});
  const int64_t x1 = std::min<int64_t>(w - dx, w);
  const int64_t y0 = std::max<int64_t>(0, -int64_t{dy});
  const int64_t y1 = std::min<int64_t>(h - dy, h);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t bytes = static_cast<size_t>((x1 - x0) * kBytes);
  const auto row_at = [&](int64_t y, int64_t x) {
    return rows + static_cast<ptrdiff_t>(y * stride + x * kBytes);
  };
  if (dy > 0) {
    for (int64_t y = y1 - 1; y >= y0; --y) std::memmove(row_at(y + dy, x0 + dx), row_at(y, x0), bytes);
  } else {
    for (int64_t y = y0; y < y1; ++y) std::memmove(row_at(y + dy, x0 + dx), row_at(y, x0), bytes);
  }
}

}  // namespace

void ScrollRows16(int32_t dx, int32_t dy, int32_t width, int32_t height, uint8_t* rows,
                  int32_t stride) {
  ScrollRows<2>(dx, dy, width, height, rows, stride);
}

void ScrollRows24(int32_t dx, int32_t dy, int32_t width, int32_t height, uint8_t* rows,
                  int32_t stride) {
  ScrollRows<3>(dx, dy, width, height, rows, stride);
}

void ScrollRows32(int32_t dx, int32_t dy, int32_t width, int32_t height, uint8_t* rows,
                  int32_t stride) {
  ScrollRows<4>(dx, dy, width, height, rows, stride);
}

bool ClipStretch(IntRect& from, IntRect& to, const IntRect& bounds) {
  const IntRect inside = IntersectRect(to, bounds);
  const int64_t dw = int64_t{to.x1} - to.x0;
  const int64_t dh = int64_t{to.y1} - to.y0;
  if (RectIsEmpty(inside) || dw <= 0 || dh <= 0) return false;
  const int64_t sw = int64_t{from.x1} - from.x0;
  const int64_t sh = int64_t{from.y1} - from.y0;
  const auto map = [](int32_t start, int64_t offset, int64_t along, int64_t across) {
    return static_cast<int32_t>(start + offset * along / across);
  };
  const IntRect part{map(from.x0, inside.x0 - to.x0, sw, dw),
                     map(from.y0, inside.y0 - to.y0, sh, dh),
                     map(from.x0, inside.x1 - to.x0, sw, dw),
                     map(from.y0, inside.y1 - to.y0, sh, dh)};
  // A part narrower than a source pixel still shows that pixel.
  from = {part.x0, part.y0, std::max(part.x1, part.x0 + 1), std::max(part.y1, part.y0 + 1)};
  to = inside;
  return true;
}

void ScrollSurface(ViewSurface& surface, int32_t dx, int32_t dy) {
  OffscreenBitmap& bitmap = surface.Bitmap();
  if (bitmap.CanScroll()) {
    HostCallScrollBitmap(surface.Context(), ScrollCall{&bitmap, dx, dy});
    return;
  }
  BitmapLockGuard lock(bitmap, 0);
  const BitmapPixels* pixels = bitmap.Pixels();
  if (pixels == nullptr || pixels->rows == nullptr) return;
  // Never past the pixels the host really has.
  const int32_t width = std::min(surface.Width(), pixels->width);
  const int32_t height = std::min(surface.Height(), pixels->height);
  switch (pixels->format) {
    case 1:
    case 2: ScrollRows16(dx, dy, width, height, pixels->rows, pixels->stride); break;
    case 3: ScrollRows24(dx, dy, width, height, pixels->rows, pixels->stride); break;
    case 4:
    case 5: ScrollRows32(dx, dy, width, height, pixels->rows, pixels->stride); break;
    default: break;
  }
}

void MoveSurfaceOwner(EngineContext& ctx, OwnedSlot<ViewSurface>& owner, ViewSurface* surface) {
  owner.Reset(&ctx, surface, [](EngineContext& context, ViewSurface* held) {
    DeleteAccounted(context, held);
  });
}

void HostCallCreateViewSurface(EngineContext& ctx, ViewerHost& host,
                               OwnedSlot<ViewSurface>& owner, int32_t width, int32_t height) {
  CallOnMainTask(ctx, [&] {
    MoveSurfaceOwner(ctx, owner, NewAccounted<ViewSurface>(ctx, ctx, host, width, height));
  });
}

void CreateViewSurfaceFor(EngineContext& ctx, ViewerHost& host, OwnedSlot<ViewSurface>& owner,
                          int32_t width, int32_t height) {
  HostCallCreateViewSurface(ctx, host, owner, width, height);
}

}  // namespace scryva
