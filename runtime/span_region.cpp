#include "runtime/span_region.h"

#include <algorithm>
#include <utility>

#include "runtime/engine_error.h"

namespace scryva {

// Builds a region row range by row range from top to bottom, keeping it in its normal form:
// written spans only, equal neighbouring bands merged, nothing stored for empty rows before
// the first band or after the last, and one empty band for rows between two bands.
class RegionBuilder {
 public:
  explicit RegionBuilder(EngineContext& ctx) : region_(ctx), row_(ctx) {}

  // A span of the row being built; spans come left to right and touching ones merge.
  void AddSpan(int32_t x0, int32_t x1) {
    if (x0 >= x1) return;
    if (!row_.IsEmpty() && row_.Back().x1 >= x0) {
      row_.Back().x1 = std::max(row_.Back().x1, x1);
      return;
    }
    row_.PushBack(RegionSpan{x0, x1, 1});
  }

  // Rows [y0, y1) hold the spans added since the last call.
  void EndRows(int32_t y0, int32_t y1) {
    if (y0 < y1) AppendEntry(y0, y1);
    row_.Clear();
  }

  SpanRegion Finish() {
    gap_pending_ = false;
    UpdateBounds();
    return std::move(region_);
  }

 private:
  void AppendEntry(int32_t y0, int32_t y1) {
    HeapVector<RegionBand>& bands = region_.bands_;
    if (row_.IsEmpty()) {
      if (!bands.IsEmpty()) gap_pending_ = true;
      return;
    }
    if (!bands.IsEmpty() && gap_pending_) {
      if (bands.Back().y1 < y0) region_.AppendBand(bands.Back().y1, y0, nullptr, 0);
      gap_pending_ = false;
    } else if (!bands.IsEmpty() && bands.Back().y1 == y0 && LastBandEquals()) {
      bands.Back().y1 = y1;
      return;
    }
    region_.AppendBand(y0, y1, row_.Data(), static_cast<uint32_t>(row_.Size()));
  }

  bool LastBandEquals() const {
    const RegionBand& last = region_.bands_.Back();
    if (last.count != row_.Size()) return false;
    return std::equal(row_.begin(), row_.end(), region_.spans_.begin() + last.first);
  }

  void UpdateBounds() {
    if (region_.IsEmpty()) {
      region_.bounds_ = {};
      return;
    }
    IntRect box{INT32_MAX, region_.bands_[0].y0, INT32_MIN, region_.bands_.Back().y1};
    for (const RegionBand& band : region_.bands_) {
      if (band.count == 0) continue;
      box.x0 = std::min(box.x0, region_.Span(band, 0).x0);
      box.x1 = std::max(box.x1, region_.Span(band, band.count - 1).x1);
    }
    region_.bounds_ = box;
  }

  SpanRegion region_;
  HeapVector<RegionSpan> row_;
  bool gap_pending_ = false;
};

namespace {

// Walks the bands of a region downwards: which band holds row y, and where the next band
// edge after y lies. Rows only ever grow, so each walk is linear.
class BandCursor {
 public:
  explicit BandCursor(const SpanRegion& region) : region_(region) {}

  const RegionBand* BandAt(int32_t y) {
    Skip(y);
    if (index_ < region_.BandCount() && region_.Band(index_).y0 <= y) {
      return &region_.Band(index_);
    }
    return nullptr;
  }
  int32_t NextEdge(int32_t y) {
    Skip(y);
    if (index_ >= region_.BandCount()) return INT32_MAX;
    const RegionBand& band = region_.Band(index_);
    return band.y0 > y ? band.y0 : band.y1;
  }

 private:
  void Skip(int32_t y) {
    while (index_ < region_.BandCount() && region_.Band(index_).y1 <= y) ++index_;
  }
  const SpanRegion& region_;
  size_t index_ = 0;
};

// The same along the spans of one band (or of none).
class SpanCursor {
 public:
  SpanCursor(const SpanRegion& region, const RegionBand* band) : region_(region), band_(band) {}

  bool Inside(int32_t x) {
    Skip(x);
    if (band_ == nullptr || index_ >= band_->count) return false;
    const RegionSpan& span = region_.Span(*band_, index_);
    return span.x0 <= x && span.flag != 0;
  }
  int32_t NextEdge(int32_t x) {
    Skip(x);
    if (band_ == nullptr || index_ >= band_->count) return INT32_MAX;
    const RegionSpan& span = region_.Span(*band_, index_);
    return span.x0 > x ? span.x0 : span.x1;
  }
  int32_t FirstEdge() const {
    return band_ != nullptr && band_->count > 0 ? region_.Span(*band_, 0).x0 : INT32_MAX;
  }

 private:
  void Skip(int32_t x) {
    while (band_ != nullptr && index_ < band_->count && region_.Span(*band_, index_).x1 <= x) {
      ++index_;
    }
  }
  const SpanRegion& region_;
  const RegionBand* band_;
  uint32_t index_ = 0;
};

bool Apply(RegionOp op, bool in_a, bool in_b) {
  switch (op) {
    case RegionOp::kUnion: return in_a || in_b;
    case RegionOp::kIntersection: return in_a && in_b;
    case RegionOp::kExclusiveOr: return in_a != in_b;
    case RegionOp::kDifference: return in_a && !in_b;
  }
  return false;
}

int32_t FirstBandEdge(const SpanRegion& region) {
  return region.BandCount() > 0 ? region.Band(0).y0 : INT32_MAX;
}

// v x factor rounded down or up, held to +-0x7FFF.
int32_t ScaleCoordinate(int32_t v, Fixed factor, bool round_up) {
  const int64_t product = int64_t{v} * factor;
  const int64_t scaled = round_up ? -((-product) >> 16) : (product >> 16);
  return static_cast<int32_t>(std::clamp<int64_t>(scaled, -0x7FFF, 0x7FFF));
}

}  // namespace

SpanRegion::SpanRegion(EngineContext& ctx, const IntRect& rect) : SpanRegion(ctx) {
  if (!RectIsEmpty(rect)) AppendRect(rect);
}

void SpanRegion::Swap(SpanRegion& other) noexcept {
  bands_.Swap(other.bands_);
  spans_.Swap(other.spans_);
  std::swap(bounds_, other.bounds_);
}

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

int32_t SpanRegion::NextBandEdge(int32_t y) const {
  for (const RegionBand& band : bands_) {
    if (band.y0 > y) return band.y0;
    if (band.y1 > y) return band.y1;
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

bool SpanRegion::Contains(int32_t x, int32_t y) const {
  const RegionBand* band = FindBand(y);
  if (band == nullptr) return false;
  const RegionSpan* span = FindSpan(*band, x);
  return span != nullptr && span->flag != 0;
}

void SpanRegion::Scale(Fixed factor) {
  SpanRegion scaled(Context());
  if (factor > 0) {
    // Rounding outwards can make neighbouring bands share rows: each band is joined in.
    for (const RegionBand& band : bands_) {
      RegionBuilder one(Context());
      for (uint32_t i = 0; i < band.count; ++i) {
        const RegionSpan& span = Span(band, i);
        if (span.flag == 0) continue;
        one.AddSpan(ScaleCoordinate(span.x0, factor, false),
                    ScaleCoordinate(span.x1, factor, true));
      }
      one.EndRows(ScaleCoordinate(band.y0, factor, false), ScaleCoordinate(band.y1, factor, true));
      CombineRegions(scaled, one.Finish(), RegionOp::kUnion);
    }
  }
  Swap(scaled);
}

void CombineRegions(SpanRegion& a, const SpanRegion& b, RegionOp op) {
  RegionBuilder result(a.Context());
  BandCursor rows_a(a);
  BandCursor rows_b(b);
  int32_t y = std::min(FirstBandEdge(a), FirstBandEdge(b));
  while (y != INT32_MAX) {
    const int32_t next_y = std::min(rows_a.NextEdge(y), rows_b.NextEdge(y));
    if (next_y == INT32_MAX) break;
    SpanCursor spans_a(a, rows_a.BandAt(y));
    SpanCursor spans_b(b, rows_b.BandAt(y));
    // Left of both first spans neither region holds a pixel, and no operation makes one.
    int32_t x = std::min(spans_a.FirstEdge(), spans_b.FirstEdge());
    while (x != INT32_MAX) {
      const int32_t next_x = std::min(spans_a.NextEdge(x), spans_b.NextEdge(x));
      if (next_x == INT32_MAX) break;
      if (Apply(op, spans_a.Inside(x), spans_b.Inside(x))) result.AddSpan(x, next_x);
      x = next_x;
    }
    result.EndRows(y, next_y);
    y = next_y;
  }
  SpanRegion combined = result.Finish();
  a.Swap(combined);
}

}  // namespace scryva
