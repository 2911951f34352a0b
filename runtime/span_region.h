#pragma once
// A region of a raster as horizontal bands, each a sorted list of spans: what a band writer
// updates. Spans carry a flag; a span whose flag is clear is part of the band but is not
// written.

#include <cstdint>

#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"

namespace scryva {

class EngineContext;

struct RegionSpan {
  int32_t x0 = 0;
  int32_t x1 = 0;
  uint8_t flag = 1;
};

struct RegionBand {
  int32_t y0 = 0;
  int32_t y1 = 0;
  // Spans [first, first + count) of the region's span list, sorted and disjoint.
  uint32_t first = 0;
  uint32_t count = 0;
};

class SpanRegion {
 public:
  explicit SpanRegion(EngineContext& ctx) : bands_(ctx), spans_(ctx) {}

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
  // No band has a non-empty span with its flag set.
  bool IsEmpty() const;
  const IntRect& Bounds() const { return bounds_; }

 private:
  EngineContext& Context() const { return bands_.Context(); }

  HeapVector<RegionBand> bands_;
  HeapVector<RegionSpan> spans_;
  IntRect bounds_;
};

}  // namespace scryva
