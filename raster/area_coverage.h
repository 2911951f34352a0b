#pragma once
// Exact-area coverage of a glyph outline: each pixel's byte is the area of it that the
// outline covers (nonzero or even-odd), rounded to 1/256.
//
// The outline is flattened to lines in 24.8 device coordinates; every line adds, in each
// pixel row it crosses and each pixel of that row it passes through, the signed height it
// spans there and the area it leaves to its right in the pixel, so that one running sum along
// the row gives every pixel's winding area. That costs one step per pixel a line crosses,
// where counting sub-pixel cells costs one per cell row. All arithmetic is integer: the same
// outline gives the same bytes everywhere.

#include <cstdint>
#include <span>

#include "raster/wide_path_point.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"

namespace scryva {

class Arena;
class EngineContext;

// One flattened line in 24.8 relative to the extent's origin, never horizontal.
struct AreaLine {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
};

class AreaCoverage {
 public:
  // Walks `outline` through `matrix` onto the pixels of `extent` (the lines live on the
  // current task's transient arena). Points far outside the extent are held at 2^22 pixels
  // from it; curves wholly outside it are drawn as their chords.
  AreaCoverage(EngineContext& ctx, const IntRect& extent, std::span<const WidePathPoint> outline,
               const FixedMatrix& matrix, bool even_odd);

  // The pixels the lines reach inside the extent; empty when nothing can be covered.
  const IntRect& Bounds() const { return bounds_; }
  // The bytes of Bounds(), row after row, `stride` bytes apart from `out`. `plain` takes the
  // clipping deposits and the plain row kernel, against which the fast ones are tested: an
  // outline wholly inside the extent whose bounds fit one band and whose coordinate products
  // fit 32 bits (at most 2^15 pixels) is otherwise deposited in 32 bits without clipping.
  void WriteBytes(uint8_t* out, size_t stride, bool plain = false) const;

 private:
  void Walk(std::span<const WidePathPoint> outline);
  // `local` takes an outline point to 24.8 relative to the extent.
  template <class ToLocal>
  void WalkPoints(std::span<const WidePathPoint> outline, const ToLocal& local);
  void AddLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  // Grows the reach by the line's box.
  void AddReach(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  // p holds x0, y0 .. x3, y3.
  void AddCurve(const int64_t* p, int depth);

  EngineContext& ctx_;
  Arena& arena_;
  IntRect extent_;
  FixedMatrix matrix_;
  bool even_odd_;
  // The extent's size in 24.8.
  int64_t width_ = 0;
  int64_t height_ = 0;
  ArenaVector<AreaLine> lines_;
  // Bounds of what the lines reach, in 24.8 relative to the extent: first the lines' own
  // box, then (once walked) what of it lies in the extent.
  int64_t reach_x0_ = INT64_MAX;
  int64_t reach_y0_ = INT64_MAX;
  int64_t reach_x1_ = INT64_MIN;
  int64_t reach_y1_ = INT64_MIN;
  IntRect bounds_{};
  // Every line lies within the bounds.
  bool inside_ = false;
  // Work units of the lines made but not yet charged.
  int64_t work_ = 0;
};

}  // namespace scryva
