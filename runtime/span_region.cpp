#include "runtime/span_region.h"

#include <algorithm>

#include "runtime/engine_error.h"

namespace scryva {

void SpanRegion::AppendBand(int32_t y0, int32_t y1, const RegionSpan* spans, uint32_t count) {
  if (y1 < y0 || (!bands_.IsEmpty() && y0 < bands_.Back().y1)) {
    ThrowRuntimeError(Context(), kOutOfRange);
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (spans[i].x1 < spans[i].x0 || (i > 0 && spans[i].x0 < spans[i - 1].x1)) {
      ThrowRuntimeError(Context(), kOutOfRange);
    }
  }
  const uint32_t first = static_cast<uint32_t>(spans_.Size());
  spans_.Reserve(spans_.Size() + count);
  bands_.Reserve(bands_.Size() + 1);
  for (uint32_t i = 0; i < count; ++i) spans_.PushBack(spans[i]);
  bands_.PushBack(RegionBand{y0, y1, first, count});
  if (count > 0 && y1 > y0) {
    const IntRect box{spans[0].x0, y0, spans[count - 1].x1, y1};
    if (bounds_.x1 <= bounds_.x0 || bounds_.y1 <= bounds_.y0) {
      bounds_ = box;
    } else {
      bounds_ = {std::min(bounds_.x0, box.x0), std::min(bounds_.y0, box.y0),
                 std::max(bounds_.x1, box.x1), std::max(bounds_.y1, box.y1)};
    }
  }
}

void SpanRegion::AppendRect(const IntRect& rect) {
  const RegionSpan span{rect.x0, rect.x1, 1};
  AppendBand(rect.y0, rect.y1, &span, 1);
}

const RegionBand* SpanRegion::FindBand(int32_t y) const {
  for (const RegionBand& band : bands_) {
    if (band.y0 <= y && y < band.y1) return &band;
  }
  return nullptr;
}

const RegionSpan* SpanRegion::FindSpan(const RegionBand& band, int32_t x) const {
  for (uint32_t i = 0; i < band.count; ++i) {
    const RegionSpan& span = spans_[band.first + i];
    if (span.x0 <= x && x < span.x1) return &span;
  }
  return nullptr;
}

int32_t SpanRegion::NextSpanEdge(const RegionBand& band, int32_t x) const {
  for (uint32_t i = 0; i < band.count; ++i) {
    const RegionSpan& span = spans_[band.first + i];
    if (span.x0 > x) return span.x0;
    if (span.x1 > x) return span.x1;
  }
  return INT32_MAX;
}

bool SpanRegion::IsEmpty() const {
  for (const RegionBand& band : bands_) {
    if (band.y0 == band.y1) continue;
    for (uint32_t i = 0; i < band.count; ++i) {
      const RegionSpan& span = spans_[band.first + i];
      if (span.x0 != span.x1 && span.flag != 0) return false;
    }
  }
  return true;
}

}  // namespace scryva
