#include "raster/edge_builder.h"

#include <algorithm>

#include "runtime/arena.h"
#include "runtime/work_budget.h"

namespace scryva {

namespace {

// What each segment handed to the clipper costs of the task's work budget, flattened chords
// included: a curve may give 65,536 of them.
constexpr int32_t kSegmentWork = 500;
constexpr int kMaxCurveDepth = 16;
// The flatness tolerance: 1/16 pixel on either grid (a quarter of a grid unit on the path
// grid). A chord cuts the inside of a convex arc by up to three quarters of it, and a pixel
// that the arc only grazes would otherwise lose its cells altogether.
constexpr int64_t kToleranceDevice = 0x10000 / 16;

int64_t AbsWide(int64_t v) { return v < 0 ? -v : v; }

// The coordinate of the crossing at `at` along the other axis, between a and b (a != b on the
// axis crossed). The product needs 128 bits.
int64_t CrossingAt(int64_t a_axis, int64_t a_other, int64_t b_axis, int64_t b_other,
                   int64_t at) {
  const GridWide num = static_cast<GridWide>(at - a_axis) * (b_other - a_other);
  return a_other + static_cast<int64_t>(num / (b_axis - a_axis));
}

int32_t RowOf(Fixed y) { return y >> 16; }

// Reads (point, kind) pairs from packed points.
struct PackedReader {
  PackedPath::Iterator it;
  PackedPath::Iterator end;
  bool AtEnd() const { return it == end; }
  PathPointKind Kind() const { return PackedPointKind(*it); }
  FixedPoint Point() const { return UnpackPathPoint(*it); }
  void Next() { ++it; }
};

// Reads (point, kind) pairs from glyph outline points.
struct WideReader {
  const WidePathPoint* it;
  const WidePathPoint* end;
  bool AtEnd() const { return it == end; }
  PathPointKind Kind() const { return WidePointKind(*it); }
  FixedPoint Point() const { return WidePointCoords(*it); }
  void Next() { ++it; }
};

}  // namespace

EdgeBuilder::EdgeBuilder(EngineContext& ctx, Arena& arena, const IntRect& tile, int32_t grid,
                         bool hairline, const FixedMatrix& matrix, TileEdges& out)
    : ctx_(ctx),
      grid_(grid),
      hairline_(hairline),
      matrix_(matrix),
      origin_x_(int64_t{tile.x0} * 65536),
      origin_y_(int64_t{tile.y0} * 65536),
      clip_x0_(-int64_t{grid} * 65536),
      clip_y0_(-int64_t{grid} * 65536),
      clip_x1_((int64_t{tile.x1} - tile.x0 + 1) * grid * 65536),
      clip_y1_((int64_t{tile.y1} - tile.y0 + 1) * grid * 65536),
      out_(out),
      subpath_(arena) {
  out_.border_x0 = static_cast<Fixed>(clip_x0_);
  out_.border_x1 = static_cast<Fixed>(clip_x1_);
}

GridPoint EdgeBuilder::ToGrid(const FixedPoint& p) const {
  const GridPoint device = TransformPointWide(matrix_, p);
  return {(device.x - origin_x_) * grid_, (device.y - origin_y_) * grid_};
}

void EdgeBuilder::Walk(const PathWalkInput& input) {
  if (input.packed) {
    PackedReader reader{input.packed_begin, input.packed_end};
    WalkPoints(reader);
  } else {
    WideReader reader{input.wide.data(), input.wide.data() + input.wide.size()};
    WalkPoints(reader);
  }
  // Chains are visited in order of their tops; chains of one top keep the order of their
  // segments, so that a row walk over many such chains (a long zigzag's) reads the segments
  // front to back instead of in the scattered order an unstable sort leaves.
  std::sort(out_.chains.begin(), out_.chains.end(), [](const GridChain& a, const GridChain& b) {
    return a.top_y != b.top_y ? a.top_y < b.top_y : a.first < b.first;
  });
}

template <class Reader>
void EdgeBuilder::WalkPoints(Reader& reader) {
  // A run that does not start with a move draws nothing.
  if (reader.AtEnd() || reader.Kind() == kPointLine || reader.Kind() == kPointCurve) return;
  bool seen_move = false;
  FixedPoint last_move;
  while (!reader.AtEnd()) {
    const PathPointKind kind = reader.Kind();
    const FixedPoint p = reader.Point();
    reader.Next();
    if (kind == kPointMove) {
      last_move = p;
      seen_move = true;
      BeginSubpath(p);
      continue;
    }
    if (kind == kPointClose) {
      CloseSubpath(false);
      continue;
    }
    if (!open_) {
      // A segment after a close starts again from the last move point.
      if (!seen_move) break;
      BeginSubpath(last_move);
    }
    if (kind == kPointLine) {
      AddLine(p);
      continue;
    }
    // A curve takes this point and the next two; a curve cut short ends the walk.
    if (reader.AtEnd()) break;
    const FixedPoint c2 = reader.Point();
    reader.Next();
    if (reader.AtEnd()) break;
    const FixedPoint end = reader.Point();
    reader.Next();
    AddCurve(p, c2, end);
  }
  CloseSubpath(true);
}

void EdgeBuilder::BeginSubpath(const FixedPoint& p) {
  CloseSubpath(true);
  open_ = true;
  start_ = current_ = p;
  current_grid_ = ToGrid(p);
  subpath_.Clear();
}

void EdgeBuilder::CloseSubpath(bool implicit) {
  if (!open_) return;
  implicit_ = implicit;
  // The closing segment of an unclosed subpath is not drawn as a hairline.
  if (!(hairline_ && implicit)) AddLine(start_);
  implicit_ = false;
  FinishChains();
  open_ = false;
}

void EdgeBuilder::AddLine(const FixedPoint& p) {
  const GridPoint a = current_grid_;
  const GridPoint b = ToGrid(p);
  current_ = p;
  current_grid_ = b;
  AddGridLine(a, b);
}

void EdgeBuilder::AddCurve(const FixedPoint& c1, const FixedPoint& c2, const FixedPoint& end) {
  const GridPoint p0 = current_grid_;
  const GridPoint p1 = ToGrid(c1);
  const GridPoint p2 = ToGrid(c2);
  const GridPoint p3 = ToGrid(end);
  current_ = end;
  current_grid_ = p3;
  FlattenCubic(p0, p1, p2, p3, 0);
}

void EdgeBuilder::FlattenCubic(const GridPoint& p0, const GridPoint& p1, const GridPoint& p2,
                               const GridPoint& p3, int depth) {
  const int64_t min_x = std::min({p0.x, p1.x, p2.x, p3.x});
  const int64_t max_x = std::max({p0.x, p1.x, p2.x, p3.x});
  const int64_t min_y = std::min({p0.y, p1.y, p2.y, p3.y});
  const int64_t max_y = std::max({p0.y, p1.y, p2.y, p3.y});
  // A curve wholly outside the tile changes the winding inside it no more than its chord.
  const bool outside =
      max_x < clip_x0_ || min_x > clip_x1_ || max_y < clip_y0_ || min_y > clip_y1_;
  if (outside || depth >= kMaxCurveDepth) {
    AddGridLine(p0, p3);
    return;
  }
  const int64_t g = kToleranceDevice * grid_;
  const bool inner_in_box =
      std::min(p0.x, p3.x) - g < std::min(p1.x, p2.x) &&
      std::max(p1.x, p2.x) < std::max(p0.x, p3.x) + g &&
      std::min(p0.y, p3.y) - g < std::min(p1.y, p2.y) &&
      std::max(p1.y, p2.y) < std::max(p0.y, p3.y) + g;
  if (inner_in_box) {
    const int64_t dx = p3.x - p0.x;
    const int64_t dy = p3.y - p0.y;
    const int64_t t = std::max(AbsWide(dx), AbsWide(dy));
    if (t <= g / 4) {
      AddGridLine(p0, p3);
      return;
    }
    // Each control point's distance from the chord, times the chord's length taken as
    // max(|dx|, |dy|), against the tolerance.
    // Within 2^30 of p0 every product fits 64 bits and the sum of two of them too.
    const auto near = [&](const GridPoint& c) {
      constexpr int64_t kNear = int64_t{1} << 30;
      return c.x - p0.x < kNear && c.x - p0.x > -kNear && c.y - p0.y < kNear &&
             c.y - p0.y > -kNear;
    };
    const bool small = t < (int64_t{1} << 30) && g < (int64_t{1} << 30) && near(p1) && near(p2);
    const auto off_chord = [&](const GridPoint& c) {
      if (small) {
        const int64_t cross = dy * (c.x - p0.x) - dx * (c.y - p0.y);
        const int64_t limit = t * g;
        return cross > limit || cross < -limit;
      }
      const GridWide cross = static_cast<GridWide>(dy) * (c.x - p0.x) -
                             static_cast<GridWide>(dx) * (c.y - p0.y);
      const GridWide limit = static_cast<GridWide>(t) * g;
      return cross > limit || cross < -limit;
    };
    if (!off_chord(p1) && !off_chord(p2)) {
      AddGridLine(p0, p3);
      return;
    }
  }
  const auto mid = [](const GridPoint& a, const GridPoint& b) {
    return GridPoint{(a.x + b.x) >> 1, (a.y + b.y) >> 1};
  };
  const GridPoint l1 = mid(p0, p1);
  const GridPoint m12 = mid(p1, p2);
  const GridPoint r2 = mid(p2, p3);
  const GridPoint l2 = mid(l1, m12);
  const GridPoint r1 = mid(m12, r2);
  const GridPoint m = mid(l2, r1);
  FlattenCubic(p0, l1, l2, m, depth + 1);
  FlattenCubic(m, r1, r2, p3, depth + 1);
}

// Pieces left of the tile move onto its left border, pieces right of it onto its right
// border: the winding of every point inside stays what it was.
void EdgeBuilder::AddGridLine(const GridPoint& a, const GridPoint& b) {
  ChargeWorkBudget(ctx_, kSegmentWork);
  if (a == b) return;
  GridPoint points[4];
  int count = 0;
  points[count++] = a;
  const int64_t lo = std::min(a.x, b.x);
  const int64_t hi = std::max(a.x, b.x);
  const int64_t first = a.x < b.x ? clip_x0_ : clip_x1_;
  const int64_t second = a.x < b.x ? clip_x1_ : clip_x0_;
  for (const int64_t x : {first, second}) {
    if (lo < x && x < hi) points[count++] = {x, CrossingAt(a.x, a.y, b.x, b.y, x)};
  }
  points[count++] = b;
  for (int i = 0; i + 1 < count; ++i) {
    GridPoint p = points[i];
    GridPoint q = points[i + 1];
    const int64_t mid_x = (p.x >> 1) + (q.x >> 1);
    if (mid_x < clip_x0_) {
      p.x = q.x = clip_x0_;
    } else if (mid_x > clip_x1_) {
      p.x = q.x = clip_x1_;
    }
    ClipRows(p, q);
  }
}

// Pieces above or below the tile's rows are dropped: a row's coverage depends only on what
// crosses that row.
void EdgeBuilder::ClipRows(GridPoint a, GridPoint b) {
  if ((a.y < clip_y0_ && b.y < clip_y0_) || (a.y > clip_y1_ && b.y > clip_y1_)) return;
  const auto cut = [&](GridPoint& outside_end, const GridPoint& other, int64_t y) {
    outside_end = {CrossingAt(outside_end.y, outside_end.x, other.y, other.x, y), y};
  };
  if (a.y < clip_y0_) cut(a, b, clip_y0_);
  if (b.y < clip_y0_) cut(b, a, clip_y0_);
  if (a.y > clip_y1_) cut(a, b, clip_y1_);
  if (b.y > clip_y1_) cut(b, a, clip_y1_);
  StoreSegment(a, b);
}

void EdgeBuilder::StoreSegment(const GridPoint& a, const GridPoint& b) {
  // Zero-length pieces add no edge.
  if (a == b) return;
  // Inside the clip rectangle every coordinate fits 16.16.
  const Fixed x0 = static_cast<Fixed>(a.x);
  const Fixed y0 = static_cast<Fixed>(a.y);
  const Fixed x1 = static_cast<Fixed>(b.x);
  const Fixed y1 = static_cast<Fixed>(b.y);
  int32_t direction = 0;
  if (RowOf(y0) != RowOf(y1)) direction = y0 < y1 ? -1 : 1;
  subpath_.PushBack({x0, y0, x1, y1, direction, direction == 0});
  FixedRect& r = out_.bounds;
  r.x0 = std::min({r.x0, x0, x1});
  r.y0 = std::min({r.y0, y0, y1});
  r.x1 = std::max({r.x1, x0, x1});
  r.y1 = std::max({r.y1, y0, y1});
}

void EdgeBuilder::AppendChain(size_t begin, size_t count, int32_t direction, bool reversed) {
  const size_t n = subpath_.Size();
  GridChain chain;
  chain.first = static_cast<uint32_t>(out_.segments.Size());
  chain.direction = direction;
  chain.top_y = kFixedMax;
  chain.bottom_y = kFixedMin;
  bool on_left = true;
  bool on_right = true;
  for (size_t k = 0; k < count; ++k) {
    const size_t index = reversed ? (begin + count - 1 - k) % n : (begin + k) % n;
    const PathSegment& s = subpath_[index];
    GridSegment g = s.y0 <= s.y1 ? GridSegment{s.x0, s.y0, s.x1, s.y1, s.flat, 0}
                                 : GridSegment{s.x1, s.y1, s.x0, s.y0, s.flat, 0};
    if (g.y_bottom != g.y_top) {
      const int64_t dx = int64_t{g.x_bottom} - g.x_top;
      const int64_t dy = int64_t{g.y_bottom} - g.y_top;
      if (dx > -(int64_t{1} << 31) && dx < (int64_t{1} << 31)) {
        // dx 2^32 fits 64 bits, and the quotient (truncated alike) cannot pass dx 2^32.
        g.slope = dx * (int64_t{1} << 32) / dy;
      } else {
        const GridWide slope = (static_cast<GridWide>(dx) << 32) / dy;
        g.slope = static_cast<int64_t>(std::clamp<GridWide>(slope, INT64_MIN, INT64_MAX));
      }
    }
    chain.top_y = std::min(chain.top_y, g.y_top);
    chain.bottom_y = std::max(chain.bottom_y, g.y_bottom);
    on_left = on_left && g.x_top == clip_x0_ && g.x_bottom == clip_x0_;
    on_right = on_right && g.x_top == clip_x1_ && g.x_bottom == clip_x1_;
    out_.segments.PushBack(g);
  }
  if (count != 0 && !hairline_) chain.border = on_left ? -1 : on_right ? 1 : 0;
  chain.last = static_cast<uint32_t>(out_.segments.Size());
  chain.cursor = chain.first;
  out_.chains.PushBack(chain);
}

void EdgeBuilder::FinishChains() {
  const size_t n = subpath_.Size();
  if (n == 0) return;
  if (hairline_) {
    // Every segment lights its own cells; no winding is needed.
    for (size_t i = 0; i < n; ++i) AppendChain(i, 1, 1, false);
    subpath_.Clear();
    return;
  }
  // Segments within one grid row take the direction of the run they continue; leading ones
  // that of the first run.
  int32_t previous = 0;
  for (size_t i = 0; i < n; ++i) {
    if (subpath_[i].direction != 0) {
      previous = subpath_[i].direction;
      break;
    }
  }
  if (previous == 0) {
    // The whole subpath lies in one grid row: two opposite chains cover its extent.
    AppendChain(0, n, 1, false);
    AppendChain(0, n, -1, false);
    subpath_.Clear();
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    if (subpath_[i].direction == 0) {
      subpath_[i].direction = previous;
    } else {
      previous = subpath_[i].direction;
    }
  }
  // Start at a turn, so that a run through the start point stays one chain.
  size_t start = 0;
  bool found = false;
  for (size_t i = 0; i < n; ++i) {
    if (subpath_[i].direction != subpath_[(i + n - 1) % n].direction) {
      start = i;
      found = true;
      break;
    }
  }
  if (!found) {
    AppendChain(0, n, subpath_[0].direction, subpath_[0].direction > 0);
    subpath_.Clear();
    return;
  }
  size_t run_begin = start;
  size_t run_count = 0;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (start + k) % n;
    if (run_count != 0 && subpath_[i].direction != subpath_[run_begin].direction) {
      const int32_t d = subpath_[run_begin].direction;
      AppendChain(run_begin, run_count, d, d > 0);
      run_begin = i;
      run_count = 0;
    }
    ++run_count;
  }
  const int32_t d = subpath_[run_begin].direction;
  AppendChain(run_begin, run_count, d, d > 0);
  subpath_.Clear();
}

}  // namespace scryva
