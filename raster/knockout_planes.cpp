#include "raster/knockout_planes.h"

#include <algorithm>
#include <cstring>

#include "raster/clip_region.h"
#include "raster/paint_source.h"
#include "raster/pixel_layout.h"
#include "raster/span_painter.h"
#include "raster/stage_assembly.h"
#include "raster/constant_sources.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

namespace {

Arena& TransientArena(EngineContext& ctx) { return ctx.CurrentTask().TransientArena(); }

// The row stride of an interleaved buffer: every stored plane shares it.
int32_t RowStride(const PixelBuffer& buffer) {
  for (const PlaneDescriptor* plane :
       {buffer.StoredColor(), buffer.StoredAlpha(), buffer.StoredShape()}) {
    if (plane != nullptr) return plane->steps->row_stride;
  }
  return 0;
}

uint8_t* PixelAddress(const PixelBuffer& buffer, int32_t x, int32_t y) {
  const IntRect& r = buffer.Rect();
  return buffer.Data() + static_cast<int64_t>(y - r.y0) * RowStride(buffer) +
         static_cast<int64_t>(x - r.x0) * buffer.Layout().bytes_per_pixel;
}

uint8_t Product(uint8_t a, uint8_t b) {
  const uint32_t t = uint32_t{a} * b + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

}  // namespace

PixelSnapshot::PixelSnapshot(EngineContext& ctx, const PixelBuffer& buffer, const IntRect& rect)
    : rect_(IntersectRect(rect, buffer.Rect())),
      pixel_bytes_(buffer.Layout().bytes_per_pixel) {
  if (RectIsEmpty(rect_)) {
    rect_ = IntRect{};
    return;
  }
  row_bytes_ = (rect_.x1 - rect_.x0) * pixel_bytes_;
  const size_t total = static_cast<size_t>(row_bytes_) * static_cast<size_t>(rect_.y1 - rect_.y0);
  data_ = static_cast<uint8_t*>(TransientArena(ctx).Allocate(total));
  for (int32_t y = rect_.y0; y < rect_.y1; ++y) {
    std::memcpy(data_ + static_cast<size_t>(y - rect_.y0) * row_bytes_,
                PixelAddress(buffer, rect_.x0, y), static_cast<size_t>(row_bytes_));
  }
}

const uint8_t* PixelSnapshot::Row(int32_t y) const {
  return data_ + static_cast<size_t>(y - rect_.y0) * row_bytes_;
}

void PixelSnapshot::RestoreInto(const PixelBuffer& buffer, const IntRect& rect) const {
  const IntRect r = IntersectRect(IntersectRect(rect, rect_), buffer.Rect());
  if (RectIsEmpty(r)) return;
  const size_t bytes = static_cast<size_t>(r.x1 - r.x0) * pixel_bytes_;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    std::memcpy(PixelAddress(buffer, r.x0, y),
                Row(y) + static_cast<size_t>(r.x0 - rect_.x0) * pixel_bytes_, bytes);
  }
}

ShapeMap::ShapeMap(EngineContext& ctx, const IntRect& rect)
    : extent_(MakePaintExtent(RectIsEmpty(rect) ? IntRect{} : rect)), rect_(extent_.rect) {
  Arena& arena = TransientArena(ctx);
  // One shared byte stands for shape and alpha alike, as in a clip mask.
  const PixelLayout layout(0, 2, 2, false, false, false);
  buffer_ = arena.New<PixelBuffer>(ctx, arena, rect_, layout, true);
}

uint8_t* ShapeMap::Row(int32_t y) const {
  return buffer_->Data() + static_cast<int64_t>(y - rect_.y0) * RowStride(*buffer_);
}

uint8_t ShapeMap::At(int32_t x, int32_t y) const {
  if (x < rect_.x0 || x >= rect_.x1 || y < rect_.y0 || y >= rect_.y1) return 0;
  return Row(y)[x - rect_.x0];
}

void ShapeMap::Fill(EngineContext& ctx, PaintSource& coverage, ClipRegion* clip) {
  if (RectIsEmpty(rect_)) return;
  const PixelLayout layout(0, 2, 2, false, false, false);
  PaintSource* opaque = CreateOpaqueSource(ctx, extent_);
  const PlaneTriple row = CreateArenaPixelBuffer(ctx, layout, extent_);
  PaintSource* masked = CreateMaskedPaintStage(ctx, extent_, row, coverage, *opaque);
  const PlaneTriple target{MakePlaneCursor(ctx, buffer_->StoredShape()), nullptr, nullptr};
  CompositeOverExtent(ctx, extent_, *masked, target);
  if (clip == nullptr) return;
  for (int32_t y = rect_.y0; y < rect_.y1; ++y) {
    uint8_t* bytes = Row(y);
    clip->SetRow(y);
    for (int32_t x = rect_.x0; x < rect_.x1;) {
      const int32_t next = std::max(x + 1, clip->NextBoundary(x, rect_.x1));
      if (!clip->Inside()) std::memset(bytes + (x - rect_.x0), 0, static_cast<size_t>(next - x));
      x = next;
    }
  }
}

PaintSource* ShapeMap::Source(EngineContext& ctx) const {
  return CreatePlanarSource(ctx, extent_, buffer_->ShapePlane(), buffer_->AlphaPlane(), nullptr);
}

void ShapeMap::Multiply(const ShapeMap& other) {
  for (int32_t y = rect_.y0; y < rect_.y1; ++y) {
    uint8_t* bytes = Row(y);
    for (int32_t x = rect_.x0; x < rect_.x1; ++x) {
      uint8_t& b = bytes[x - rect_.x0];
      b = Product(b, other.At(x, y));
    }
  }
}

void ShapeMap::Unite(const ShapeMap& other) {
  const IntRect r = IntersectRect(rect_, other.rect_);
  if (RectIsEmpty(r)) return;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    uint8_t* bytes = Row(y);
    const uint8_t* add = other.Row(y);
    for (int32_t x = r.x0; x < r.x1; ++x) {
      uint8_t& b = bytes[x - rect_.x0];
      b = static_cast<uint8_t>(255 - Product(static_cast<uint8_t>(255 - b),
                                             static_cast<uint8_t>(255 - add[x - other.rect_.x0])));
    }
  }
}

namespace {

bool SamePixel(const uint8_t* a, const uint8_t* b, int32_t bytes) {
  if (bytes == 4) {
    uint32_t u, v;
    std::memcpy(&u, a, 4);
    std::memcpy(&v, b, 4);
    return u == v;
  }
  return std::memcmp(a, b, static_cast<size_t>(bytes)) == 0;
}

}  // namespace

void KnockOutElement(const PixelBuffer& buffer, const IntRect& rect, const PixelSnapshot& initial,
                     const PixelSnapshot& before, const ShapeMap& shape) {
  const IntRect r = IntersectRect(IntersectRect(rect, buffer.Rect()),
                                  IntersectRect(initial.Rect(), before.Rect()));
  if (RectIsEmpty(r)) return;
  const int32_t bpp = buffer.Layout().bytes_per_pixel;
  const IntRect& s = shape.Rect();
  for (int32_t y = r.y0; y < r.y1; ++y) {
    uint8_t* out = PixelAddress(buffer, r.x0, y);
    const uint8_t* start = initial.Row(y) + static_cast<size_t>(r.x0 - initial.Rect().x0) * bpp;
    const uint8_t* prior = before.Row(y) + static_cast<size_t>(r.x0 - before.Rect().x0) * bpp;
    // The shape's bytes of this row, zero outside its rectangle.
    const bool shaped_row = y >= s.y0 && y < s.y1;
    const uint8_t* shape_row = shaped_row ? shape.Row(y) : nullptr;
    for (int32_t x = r.x0; x < r.x1; ++x, out += bpp, start += bpp, prior += bpp) {
      const bool shaped = shaped_row && x >= s.x0 && x < s.x1;
      const int32_t keep = 255 - (shaped ? shape_row[x - s.x0] : 0);
      // Fully covered, or nothing there before but the initial backdrop: every difference
      // is 0 and the element's result stays.
      if (keep == 0 || SamePixel(prior, start, bpp)) continue;
      for (int32_t k = 0; k < bpp; ++k) {
        // The element's result plus the part of what lay there before that its shape
        // leaves uncovered, measured from the initial backdrop.
        const int32_t difference = int32_t{prior[k]} - start[k];
        const int32_t scaled = (difference * keep + (difference < 0 ? -127 : 127)) / 255;
        out[k] = static_cast<uint8_t>(std::clamp(int32_t{out[k]} + scaled, 0, 255));
      }
    }
  }
}

}  // namespace scryva
