#include "raster/packed_path.h"

#include <algorithm>
#include <iterator>

#include "runtime/arena.h"

namespace scryva {

namespace {

Fixed StoredValue(int16_t integer, uint8_t fraction) {
  // (int16 << 8 | byte & 0xFE) << 8 taken as multiplications, which cannot overflow here.
  return (static_cast<int32_t>(integer) * 256 + (fraction & 0xFE)) * 256;
}

}  // namespace

Fixed PackedPointX(const PackedPathPoint& point) { return StoredValue(point.x_int, point.x_frac); }
Fixed PackedPointY(const PackedPathPoint& point) { return StoredValue(point.y_int, point.y_frac); }

PathPointKind PackedPointKind(const PackedPathPoint& point) {
  return static_cast<PathPointKind>((point.x_frac & 1) | ((point.y_frac & 1) << 1));
}

FixedPoint UnpackPathPointScaled(const PackedPathPoint& point, Fixed scale) {
  FixedPoint p = UnpackPathPoint(point);
  if (scale != kFixedOne) {
    p.x = FixedDiv(p.x, scale);
    p.y = FixedDiv(p.y, scale);
  }
  return p;
}

PackedPath::PackedPath(Arena& arena, size_t points_per_block) : points_(arena, points_per_block) {}
PackedPath::PackedPath(EngineContext& ctx, size_t points_per_block)
    : points_(ctx, points_per_block) {}

void PackedPath::AppendCurve(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
  AppendPoint(x1, y1, kPointCurve);
  AppendPoint(x2, y2, kPointCurve);
  AppendPoint(x3, y3, kPointCurve);
}

void PackedPath::Clear() {
  while (!points_.IsEmpty()) points_.PopBack();
  subpath_start = -1;
  subpath_current = -1;
}

FixedRect PackedPathBounds(PackedPath::Iterator begin, PackedPath::Iterator end) {
  FixedRect r{kFixedMax, kFixedMax, kFixedMin, kFixedMin};
  for (auto it = begin; it != end; ++it) {
    if (PackedPointKind(*it) == kPointClose) continue;
    const FixedPoint p = UnpackPathPoint(*it);
    r.x0 = std::min(r.x0, p.x);
    r.y0 = std::min(r.y0, p.y);
    r.x1 = std::max(r.x1, p.x);
    r.y1 = std::max(r.y1, p.y);
  }
  return r;
}

bool PathEnclosesNothing(PackedPath::Iterator begin, PackedPath::Iterator end) {
  // Stored coordinates are whole multiples of 1/128 unit: in those steps the cross products
  // below stay far inside 64 bits.
  const auto steps = [](Fixed v) { return int64_t{v} / 0x200; };
  int64_t ax = 0;
  int64_t ay = 0;
  int64_t dx = 0;
  int64_t dy = 0;
  for (auto it = begin; it != end; ++it) {
    const PathPointKind kind = PackedPointKind(*it);
    if (kind == kPointClose) continue;
    const int64_t x = steps(PackedPointX(*it));
    const int64_t y = steps(PackedPointY(*it));
    if (kind == kPointMove) {
      ax = x;
      ay = y;
      dx = 0;
      dy = 0;
      continue;
    }
    if (dx == 0 && dy == 0) {
      dx = x - ax;
      dy = y - ay;
      continue;
    }
    if ((x - ax) * dy != (y - ay) * dx) return false;
  }
  return true;
}

bool PathAsDeviceRect(const FixedMatrix& m, PackedPath::Iterator begin, PackedPath::Iterator end,
                      IntRect& out) {
  if ((m.a != 0 || m.d != 0) && (m.b != 0 || m.c != 0)) return false;
  if (begin == end) return false;
  std::ptrdiff_t n = Distance(end, begin);
  auto first = begin;
  while (n > 1 && IsMovePoint(*std::next(first))) {
    ++first;
    --n;
  }
  auto last = end;  // one past the last point kept
  while (n > 0 && IsMovePoint(*std::prev(last))) {
    --last;
    --n;
  }
  if (n > 0 && PackedPointKind(*std::prev(last)) == kPointClose) {
    --last;
    --n;
  }
  if (n > 1) {
    const PackedPathPoint& tail = *std::prev(last);
    if (PackedPointKind(tail) == kPointLine && UnpackPathPoint(tail) == UnpackPathPoint(*first)) {
      --last;
      --n;
    }
  }
  if (n != 4) return false;
  FixedPoint p[4];
  auto it = first;
  for (int i = 0; i < 4; ++i, ++it) {
    if (PackedPointKind(*it) != (i == 0 ? kPointMove : kPointLine)) return false;
    p[i] = UnpackPathPoint(*it);
  }
  const auto side = [](const FixedPoint& u, const FixedPoint& v) {
    return u.x == v.x || u.y == v.y;
  };
  if (!side(p[0], p[1]) || !side(p[1], p[2]) || !side(p[2], p[3]) || !side(p[3], p[0])) {
    return false;
  }
  if (p[3].x == p[1].x || p[1].y == p[3].y || p[2].x == p[0].x || p[0].y == p[2].y) return false;
  FixedRect bounds{kFixedMax, kFixedMax, kFixedMin, kFixedMin};
  for (const FixedPoint& q : p) {
    bounds.x0 = std::min(bounds.x0, q.x);
    bounds.y0 = std::min(bounds.y0, q.y);
    bounds.x1 = std::max(bounds.x1, q.x);
    bounds.y1 = std::max(bounds.y1, q.y);
  }
  if (!TransformFitsRange(m, bounds)) return false;
  out = RoundRectOutward(TransformRectBounds(bounds, m));
  return out.x0 < out.x1 && out.y0 < out.y1;
}

void AppendQuadOutline(PackedPath& path, const FixedPoint& start, const FixedPoint& end,
                       const FixedPoint& lower, const FixedPoint& upper) {
  if (start == end) return;
  const auto add = [](const FixedPoint& p, const FixedPoint& q) {
    return FixedPoint{FixedAddSaturated(p.x, q.x), FixedAddSaturated(p.y, q.y)};
  };
  const FixedPoint a = add(start, lower);
  const FixedPoint b = add(end, lower);
  const FixedPoint c = add(end, upper);
  const FixedPoint d = add(start, upper);
  path.MoveTo(a.x, a.y);
  path.LineTo(b.x, b.y);
  path.LineTo(c.x, c.y);
  path.LineTo(d.x, d.y);
  path.ClosePath();
}

}  // namespace scryva
