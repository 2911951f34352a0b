#pragma once
// The byte work of knockout groups. In a knockout group every element is composited with the
// group's initial backdrop, not with the elements drawn before it: where the element's shape
// is full it replaces them, where it is empty they stay, and an anti-aliased edge mixes both.
// The painter draws an element the usual way after its area was reset to the initial
// backdrop; the result X is then combined with what lay there before (B) and the initial
// backdrop (I) through the element's shape s: X + (1 - s) (B - I), byte by byte.

#include <cstdint>

#include "raster/paint_extent.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class ClipRegion;
class EngineContext;
class PaintSource;
class PixelBuffer;

// A copy of a pixel buffer's bytes (every plane of its interleaved pixels) over a rectangle,
// on the current task's transient arena.
class PixelSnapshot {
 public:
  // Copies `buffer` over `rect` ∩ its own rectangle.
  PixelSnapshot(EngineContext& ctx, const PixelBuffer& buffer, const IntRect& rect);

  const IntRect& Rect() const { return rect_; }
  const uint8_t* Row(int32_t y) const;
  // Writes the copy back into `buffer` over `rect` ∩ the copy's rectangle.
  void RestoreInto(const PixelBuffer& buffer, const IntRect& rect) const;

 private:
  IntRect rect_;
  int32_t row_bytes_ = 0;
  int32_t pixel_bytes_ = 0;
  uint8_t* data_ = nullptr;
};

// One byte per pixel over a rectangle, zero at first: the shape of an element or of a whole
// layer (255 full), on the current task's transient arena.
class ShapeMap {
 public:
  ShapeMap(EngineContext& ctx, const IntRect& rect);

  const IntRect& Rect() const { return rect_; }
  uint8_t* Row(int32_t y) const;
  // The byte at (x, y); 0 outside the rectangle.
  uint8_t At(int32_t x, int32_t y) const;
  // Replaces the bytes by `coverage` run over the map, zero outside `clip` when given.
  void Fill(EngineContext& ctx, PaintSource& coverage, ClipRegion* clip);
  // A one-entry source over the bytes, readable at any column (coverage for painting).
  PaintSource* Source(EngineContext& ctx) const;
  // this := this x other (0 outside other).
  void Multiply(const ShapeMap& other);
  // this := this ∪ other, 1 - (1 - this)(1 - other).
  void Unite(const ShapeMap& other);

 private:
  PaintExtent extent_;
  IntRect rect_;
  PixelBuffer* buffer_;
};

// The knockout combination of an element drawn into `buffer` over `rect`: `initial` is the
// group's initial backdrop and `before` the buffer as it was before the element (both hold
// `rect`), `shape` the element's shape (0 outside its rectangle).
void KnockOutElement(const PixelBuffer& buffer, const IntRect& rect, const PixelSnapshot& initial,
                     const PixelSnapshot& before, const ShapeMap& shape);

}  // namespace scryva
