#pragma once
// A region of a raster as horizontal bands, each a sorted list of spans: what a band writer
// updates, and the viewer's record of which pixels of a surface still need drawing. Spans
// carry a flag; a span whose flag is clear is part of the band but is not written.

#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"

namespace scryva {

class EngineContext;

struct RegionSpan {
  int32_t x0 = 0;
  int32_t x1 = 0;
  uint8_t flag = 1;

  friend constexpr bool operator==(const RegionSpan&, const RegionSpan&) = default;
};

struct RegionBand {
  int32_t y0 = 0;
  int32_t y1 = 0;
  // Spans [first, first + count) of the region's span list, sorted and disjoint.
  uint32_t first = 0;
  uint32_t count = 0;
};

// How CombineRegions joins two regions pixel by pixel.
enum class RegionOp : uint8_t {
  kUnion = 0,
  kIntersection = 1,
  kExclusiveOr = 2,
  kDifference = 3,  // in the first and not in the second
};

class SpanRegion {
 public:
  explicit SpanRegion(EngineContext& ctx) : bands_(ctx), spans_(ctx) {}
  // The pixels of one rectangle; an empty rectangle gives an empty region.
  SpanRegion(EngineContext& ctx, const IntRect& rect);
  SpanRegion(const SpanRegion& other) = default;
  SpanRegion(SpanRegion&& other) noexcept = default;
  SpanRegion& operator=(const SpanRegion& other) = default;
  SpanRegion& operator=(SpanRegion&& other) noexcept = default;

  void Swap(SpanRegion& other) noexcept;

  // Appends a band below the last one (y0 at least the last band's y1); its spans must be
  // sorted and disjoint. Runtime code 1 otherwise.
  void AppendBand(int32_t y0, int32_t y1, const RegionSpan* spans, uint32_t count);
  // One band of one span with the flag set.
  void AppendRect(const IntRect& rect);

  // The first band with y0 <= y < y1, or null.
  const RegionBand* FindBand(int32_t y) const;
  // The span of the band with x0 <= x < x1, or null.
  const RegionSpan* FindSpan(const RegionBand& band, int32_t x) const;
  // The first span boundary (x0 then x1 of each span) greater than x, or INT32_MAX.
  int32_t NextSpanEdge(const RegionBand& band, int32_t x) const;
  // The first band boundary (y0 then y1 of each band) greater than y, or INT32_MAX.
  int32_t NextBandEdge(int32_t y) const;
  // No band has a non-empty span with its flag set.
  bool IsEmpty() const;
  // The box of the written pixels; {0, 0, 0, 0} for an empty region.
  const IntRect& Bounds() const { return bounds_; }
  bool Contains(int32_t x, int32_t y) const;

  size_t BandCount() const { return bands_.Size(); }
  const RegionBand& Band(size_t index) const { return bands_[index]; }
  const RegionSpan& Span(const RegionBand& band, uint32_t index) const {
    return spans_[band.first + index];
  }

  // Every coordinate times the 16.16 factor: starts round down, ends round up, both held to
  // +-0x7FFF. Bands or spans that the rounding makes overlap are merged.
  void Scale(Fixed factor);

  EngineContext& Context() const { return bands_.Context(); }

 private:
  friend class RegionBuilder;

  HeapVector<RegionBand> bands_;
  HeapVector<RegionSpan> spans_;
  IntRect bounds_;
};

// `a` becomes a op b. Both regions are read as sets of written pixels; the result holds only
// written spans, neighbouring equal bands merged, no empty rows before its first band and an
// empty band only where rows separate two others.
void CombineRegions(SpanRegion& a, const SpanRegion& b, RegionOp op);

}  // namespace scryva
