#include "content/shading/mesh_raster.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "runtime/engine_error.h"
#include "runtime/fixed_point.h"
#include "runtime/size_checks.h"
#include "runtime/work_budget.h"

namespace scryva {
namespace {

// An edge shorter than this is stretched to it, so that a flat triangle still covers the
// row it lies in.
constexpr int64_t kMinEdgeHeight = 0x2000;
constexpr int32_t kUnitsPerColumn = 200;
constexpr int32_t kUnitsPerBackgroundPixel = 100;

Fixed Clamp32(int64_t v) {
  if (v > kFixedMax) return kFixedMax;
  if (v < kFixedMin) return kFixedMin;
  return static_cast<Fixed>(v);
}

// end f + start (1 - f), with f in [0, 1.0]; exact at both ends.
int64_t Lerp(Fixed start, Fixed end, Fixed f) {
  return int64_t{FixedMul(end, f)} + FixedMul(start, kFixedOne - f);
}

// The 16-bit form of a depth in [0, 1.0]: 1.0 becomes 0xFFFF.
int32_t DepthWord(Fixed d) {
  if (d <= 0) return 0;
  if (d >= kFixedOne) return 0xFFFF;
  return d > 0x7FFF ? d - 1 : d;
}

}  // namespace

struct MeshRaster::EdgePoint {
  Fixed x = 0;
  int32_t depth = 0;
  Fixed components[kMaxMeshComponents];
};

struct MeshRaster::TriangleEdge {
  const MeshVertex* start = nullptr;
  const MeshVertex* end = nullptr;
  int64_t start_y = 0;
  int64_t height = 0;
};

MeshRaster::MeshRaster(EngineContext& ctx, const IntRect& area, int channels, int component_count,
                       MeshColorSource& colors, uint8_t* pixels, size_t row_stride)
    : ctx_(ctx),
      area_(area),
      channels_(channels),
      components_(component_count),
      colors_(colors),
      pixel_bytes_(static_cast<size_t>(channels) + 1),
      row_bytes_(0),
      own_pixels_(ctx),
      depth_(ctx) {
  if (area_.x1 < area_.x0) area_.x1 = area_.x0;
  if (area_.y1 < area_.y0) area_.y1 = area_.y0;
  const uint64_t width = static_cast<uint64_t>(int64_t{area_.x1} - area_.x0);
  const uint64_t height = static_cast<uint64_t>(int64_t{area_.y1} - area_.y0);
  row_bytes_ = static_cast<size_t>(width * pixel_bytes_);
  if (pixels != nullptr) {
    data_ = pixels;
    row_bytes_ = row_stride;
  } else {
    own_pixels_.Resize(
        static_cast<size_t>(MultiplySizeOrThrow64(ctx, height, row_bytes_, SIZE_MAX)));
    data_ = own_pixels_.Data();
  }
  for (int64_t y = 0; y < static_cast<int64_t>(height); ++y) {
    std::memset(data_ + static_cast<size_t>(y) * row_bytes_, 0, static_cast<size_t>(width * pixel_bytes_));
  }
}

void MeshRaster::FillBackground(const uint8_t* bytes) {
  const int32_t width = area_.x1 - area_.x0;
  for (int32_t y = area_.y0; y < area_.y1; ++y) {
    uint8_t* p = Row(y);
    for (int32_t x = 0; x < width; ++x, p += pixel_bytes_) {
      for (int k = 0; k < channels_; ++k) p[channels_ - 1 - k] = bytes[k];
      p[channels_] = 255;
    }
    ChargeWorkBudget(ctx_, kUnitsPerBackgroundPixel * width);
  }
}

const uint8_t* MeshRaster::PixelAt(int32_t x, int32_t y) const {
  return data_ + RowOffset(y) + static_cast<size_t>(x - area_.x0) * pixel_bytes_;
}

void MeshRaster::UseDepthBuffer(const IntRect& rect) {
  depth_rect_ = {std::max(rect.x0, area_.x0), std::max(rect.y0, area_.y0),
                 std::min(rect.x1, area_.x1), std::min(rect.y1, area_.y1)};
  if (depth_rect_.x1 < depth_rect_.x0) depth_rect_.x1 = depth_rect_.x0;
  if (depth_rect_.y1 < depth_rect_.y0) depth_rect_.y1 = depth_rect_.y0;
  const size_t words =
      static_cast<size_t>(depth_rect_.x1 - depth_rect_.x0) * (depth_rect_.y1 - depth_rect_.y0);
  if (depth_.Size() < words) depth_.Resize(words);
  if (words != 0) std::memset(depth_.Data(), 0, words * sizeof(uint16_t));
  depth_active_ = true;
}

void MeshRaster::SetupEdge(TriangleEdge& edge, const MeshVertex& start,
                           const MeshVertex& end) const {
  edge.start = &start;
  edge.end = &end;
  edge.start_y = start.y;
  edge.height = int64_t{end.y} - start.y;
  if (edge.height < kMinEdgeHeight) {
    // Near the bottom of its row the stretch goes upward, so it stays in that row.
    const int64_t row_top = int64_t{start.y >> 16} << 16;
    if ((start.y & 0xFFFF) >= 0xE000 && (end.y >> 16) == (start.y >> 16)) {
      edge.start_y = row_top + kFixedOne - kMinEdgeHeight;
    }
    edge.height = kMinEdgeHeight;
  }
}

void MeshRaster::Crossing(const TriangleEdge& edge, int64_t y, EdgePoint& point) const {
  // The parameter is clamped: a row that reaches past the edge's end takes the end vertex.
  int64_t f = ((y - edge.start_y) << 16) / edge.height;
  f = std::clamp<int64_t>(f, 0, kFixedOne);
  const Fixed ff = static_cast<Fixed>(f);
  const MeshVertex& s = *edge.start;
  const MeshVertex& e = *edge.end;
  if (ff == 0) {
    point.x = s.x;
    point.depth = DepthWord(s.depth);
    std::memcpy(point.components, s.components, sizeof(Fixed) * components_);
    return;
  }
  if (ff == kFixedOne) {
    point.x = e.x;
    point.depth = DepthWord(e.depth);
    std::memcpy(point.components, e.components, sizeof(Fixed) * components_);
    return;
  }
  point.x = Clamp32(Lerp(s.x, e.x, ff));
  point.depth = DepthWord(Clamp32(Lerp(s.depth, e.depth, ff)));
  for (int i = 0; i < components_; ++i) {
    point.components[i] = Clamp32(Lerp(s.components[i], e.components[i], ff));
  }
}

namespace {

// The x of an edge's crossing at y without the components, for choosing the outer one.
int64_t CrossingX(const MeshVertex& s, const MeshVertex& e, int64_t start_y, int64_t height,
                  int64_t y) {
  const int64_t f = std::clamp<int64_t>(((y - start_y) << 16) / height, 0, kFixedOne);
  return Lerp(s.x, e.x, static_cast<Fixed>(f));
}

}  // namespace

void MeshRaster::PaintRows(const MeshVertex& long_start, const MeshVertex& long_end,
                           const MeshVertex& short_start, const MeshVertex& short_end,
                           bool long_is_left, int32_t row_begin, int32_t row_end) {
  row_begin = std::max(row_begin, area_.y0);
  row_end = std::min(row_end, area_.y1);
  if (row_begin >= row_end) return;
  TriangleEdge long_edge;
  TriangleEdge short_edge;
  SetupEdge(long_edge, long_start, long_end);
  SetupEdge(short_edge, short_start, short_end);
  const TriangleEdge& left = long_is_left ? long_edge : short_edge;
  const TriangleEdge& right = long_is_left ? short_edge : long_edge;
  EdgePoint left_point;
  EdgePoint right_point;
  for (int32_t row = row_begin; row < row_end; ++row) {
    const int64_t top = int64_t{row} << 16;
    const int64_t bottom = top + kFixedOne;
    const int64_t lt = CrossingX(*left.start, *left.end, left.start_y, left.height, top);
    const int64_t lb = CrossingX(*left.start, *left.end, left.start_y, left.height, bottom);
    const int64_t rt = CrossingX(*right.start, *right.end, right.start_y, right.height, top);
    const int64_t rb = CrossingX(*right.start, *right.end, right.start_y, right.height, bottom);
    Crossing(left, lt <= lb ? top : bottom, left_point);
    Crossing(right, rt >= rb ? top : bottom, right_point);
    FillSpan(row, left_point, right_point);
  }
}

void MeshRaster::FillSpan(int32_t row, const EdgePoint& left, const EdgePoint& right) {
  const int64_t first = left.x >> 16;
  int64_t last = ((int64_t{right.x} + 0xFFFF) >> 16) - 1;
  if (last < first) last = first;
  if (last < area_.x0 || first >= area_.x1) return;
  const int64_t n = last - first;
  const int64_t skipped = std::max<int64_t>(0, area_.x0 - first);
  const int64_t begin = first + skipped;
  const int64_t end = std::min<int64_t>(last, area_.x1 - 1);

  int64_t value[kMaxMeshComponents];
  int64_t step[kMaxMeshComponents];
  for (int i = 0; i < components_; ++i) {
    const int64_t l = left.components[i];
    const int64_t r = right.components[i];
    if (n == 0) {
      value[i] = (l + r) / 2;
      step[i] = 0;
    } else if (n == 1) {
      value[i] = skipped > 0 ? r : l;
      step[i] = r - l;
    } else {
      // Where the walk would be after the skipped columns, to the bit: a span cut by the
      // area's left edge must give the pixels it would give uncut, or a page drawn in two
      // pieces (a scroll's strip beside the rest) shows a seam.
      step[i] = (r - l) / n;
      value[i] = l + step[i] * skipped;
    }
  }
  int32_t depth = left.depth;
  int32_t depth_step = 0;
  if (n == 0) {
    depth = (left.depth + right.depth) / 2;
  } else {
    depth_step = static_cast<int32_t>((right.depth - left.depth) / n);
    depth += static_cast<int32_t>(int64_t{depth_step} * skipped);
  }

  const bool depth_row = depth_active_ && row >= depth_rect_.y0 && row < depth_rect_.y1;
  uint16_t* depth_words = nullptr;
  if (depth_row) {
    depth_words = depth_.Data() +
                  static_cast<size_t>(row - depth_rect_.y0) * (depth_rect_.x1 - depth_rect_.x0);
  }
  uint8_t* p = Row(row) + static_cast<size_t>(begin - area_.x0) * pixel_bytes_;
  Fixed components[kMaxMeshComponents];
  for (int64_t x = begin; x <= end; ++x, p += pixel_bytes_) {
    bool paint = true;
    if (depth_row && x >= depth_rect_.x0 && x < depth_rect_.x1) {
      uint16_t& stored = depth_words[x - depth_rect_.x0];
      const int32_t d = std::clamp(depth, 0, 0xFFFF);
      paint = d >= stored;
      if (paint) stored = static_cast<uint16_t>(d);
    }
    if (paint) {
      for (int i = 0; i < components_; ++i) components[i] = Clamp32(value[i]);
      colors_.ColorAt(p + channels_ - 1, -1, components);
      p[channels_] = 255;
    }
    for (int i = 0; i < components_; ++i) value[i] += step[i];
    depth += depth_step;
  }
  if (end > begin) ChargeWorkBudget(ctx_, static_cast<int32_t>(std::min<int64_t>(end - begin, 1 << 20)) * kUnitsPerColumn);
}

void MeshRaster::PaintTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c,
                               const FixedMatrix* transform) {
  ++triangles_;
  MeshVertex v[3] = {a, b, c};
  if (transform != nullptr) {
    for (MeshVertex& vertex : v) TransformPointInPlace(*transform, vertex.x, vertex.y);
  }
  const MeshVertex* top = &v[0];
  const MeshVertex* middle = &v[1];
  const MeshVertex* bottom = &v[2];
  if (middle->y < top->y) std::swap(middle, top);
  if (bottom->y < middle->y) std::swap(bottom, middle);
  if (middle->y < top->y) std::swap(middle, top);

  // The side of the long edge on which the middle vertex lies.
  const Fixed side = NormalizedDot(FixedSubSaturated(middle->x, top->x),
                                   FixedSubSaturated(middle->y, top->y),
                                   FixedSubSaturated(bottom->y, top->y),
                                   FixedNegate(FixedSubSaturated(bottom->x, top->x)));
  const bool long_is_left = side >= 0;

  const int32_t first_row = top->y >> 16;
  const int32_t middle_row = static_cast<int32_t>((int64_t{middle->y} + kFixedHalf) >> 16);
  int32_t end_row = bottom->y >= 0x7FFF0000
                        ? 32767
                        : static_cast<int32_t>((int64_t{bottom->y} + 0xFFFF) >> 16);
  // A flat triangle lying exactly on a row boundary still paints the row below it, as a
  // span of no width still paints its column.
  if (end_row <= first_row) end_row = first_row + 1;
  PaintRows(*top, *bottom, *top, *middle, long_is_left, first_row, middle_row);
  PaintRows(*top, *bottom, *middle, *bottom, long_is_left, middle_row, end_row);
}

void MeshRaster::PaintQuad(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c,
                           const MeshVertex& d, const FixedMatrix* transform) {
  PaintTriangle(a, b, c, transform);
  PaintTriangle(c, d, a, transform);
}

}  // namespace scryva
