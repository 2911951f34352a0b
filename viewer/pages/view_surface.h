#pragma once
// The viewer's handle on one of the host's offscreen bitmaps: the pixels that page bands are
// written into and that the document window is painted from. Every platform operation on it
// runs on the main task, so render jobs and the view's task use surfaces freely; pixels are
// touched directly only between the bitmap's Lock and Unlock.

#include <cstdint>

#include "raster/offscreen_bitmap.h"
#include "runtime/fixed_rect.h"
#include "viewer/session/owned_slot.h"

namespace scryva {

class EngineContext;
class ViewerHost;

class ViewSurface {
 public:
  // Runtime code 0 when the host makes no bitmap of that size (also for a width or height
  // of 0 or less, which the host is not asked for).
  ViewSurface(EngineContext& ctx, ViewerHost& host, int32_t width, int32_t height);
  ViewSurface(const ViewSurface&) = delete;
  ViewSurface& operator=(const ViewSurface&) = delete;
  // The bitmap goes back to the host; an error of the host is dropped.
  ~ViewSurface();

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  ViewerHost& Host() const { return host_; }
  OffscreenBitmap& Bitmap() const { return *bitmap_; }
  EngineContext& Context() const { return ctx_; }

 private:
  int32_t width_;
  int32_t height_;
  ViewerHost& host_;
  OffscreenBitmap* bitmap_ = nullptr;
  EngineContext& ctx_;
};

// The operation records of the surface's host calls.
struct BitmapCall {
  ViewerHost* host = nullptr;
  // Null: make one of the size; else destroy it.
  OffscreenBitmap* bitmap = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};
struct CopyCall {
  OffscreenBitmap* destination = nullptr;
  const OffscreenBitmap* source = nullptr;
  int32_t source_x = 0;
  int32_t source_y = 0;
  IntRect source_rect;
  IntRect destination_rect;
  bool stretch = false;
};
struct ScrollCall {
  OffscreenBitmap* bitmap = nullptr;
  int32_t dx = 0;
  int32_t dy = 0;
};

void HostCallBitmap(EngineContext& ctx, BitmapCall& call);
// Makes a surface on the main task (accounted) and moves it into the owner slot.
void HostCallCreateViewSurface(EngineContext& ctx, ViewerHost& host,
                               OwnedSlot<ViewSurface>& owner, int32_t width, int32_t height);
void HostCallCopyBitmap(EngineContext& ctx, const CopyCall& call);
void HostCallScrollBitmap(EngineContext& ctx, const ScrollCall& call);

// Narrows a stretched copy of `from` onto `to` to the part of `to` inside `bounds`, `from`
// shrinking in proportion, so that a copy scaled up many times touches only the pixels it
// can reach; false when nothing is left.
bool ClipStretch(IntRect& from, IntRect& to, const IntRect& bounds);

// The source surface's rectangle into the destination's, scaled when the sizes differ.
void CopySurfaceArea(ViewSurface& destination, const ViewSurface& source,
                     const IntRect& source_rect, const IntRect& destination_rect);

// Moves the pixels by (dx, dy): through the host when its bitmap scrolls itself, else row by
// row in memory. Pixels that no moved row covers keep their old values; a move by the whole
// width or height or more moves nothing.
void ScrollSurface(ViewSurface& surface, int32_t dx, int32_t dy);

// The in-memory scroll for 2, 3 and 4 bytes per pixel over a width x height area whose top
// row is at `rows`.
void ScrollRows16(int32_t dx, int32_t dy, int32_t width, int32_t height, uint8_t* rows,
                  int32_t stride);
void ScrollRows24(int32_t dx, int32_t dy, int32_t width, int32_t height, uint8_t* rows,
                  int32_t stride);
void ScrollRows32(int32_t dx, int32_t dy, int32_t width, int32_t height, uint8_t* rows,
                  int32_t stride);

// Makes the owner slot hold `surface`, destroying the surface it held.
void MoveSurfaceOwner(EngineContext& ctx, OwnedSlot<ViewSurface>& owner, ViewSurface* surface);

// A new surface of the size made on the main task and moved into the owner slot. When it
// cannot be made the owner keeps its previous surface and the error reaches the caller.
void CreateViewSurfaceFor(EngineContext& ctx, ViewerHost& host, OwnedSlot<ViewSurface>& owner,
                          int32_t width, int32_t height);

}  // namespace scryva
