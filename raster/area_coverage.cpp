#include "raster/area_coverage.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "raster/area_coverage_rows.h"
#include "raster/grid_point.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/work_budget.h"

namespace scryva {

namespace {

// What each line costs of the task's work budget, as a segment of the counting walk does,
// and what it costs again in every band of rows it is deposited in.
constexpr int32_t kLineWork = 500;
constexpr int32_t kDepositWork = 4;
// Points are held this far (2^22 pixels, in 24.8) from the extent: every difference of two
// coordinates then fits 32 bits and every product of two differences 64 bits.
constexpr int64_t kFar = int64_t{1} << 30;
// A curve whose box spans more than this (2^16 pixels) is halved before it is flattened, so
// that the forward differences below stay within 64 bits.
constexpr int64_t kSplitSpan = int64_t{1} << 24;
constexpr int kMaxCurveDepth = 16;
// Chords stay within 1/16 pixel of the curve, the counting walk's tolerance: a chord across a
// pixel takes at most 2/3 of that from the edge pixel's area, and on glyph curves (whose bend
// is spread over several chords) far less.
constexpr int64_t kFlatnessDivisor = 16;
constexpr int kMaxFlattenShift = 8;
// Accumulator cells per band: a large glyph is deposited band after band so that the cells
// stay in cache and the memory stays small.
constexpr int32_t kBandCells = 1 << 16;

// a / b rounded toward minus infinity, for b > 0. Glyph-sized lines divide in 32 bits, which
// takes the processor half the time.
int64_t FloorDiv(int64_t a, int64_t b) {
  if (a == static_cast<int32_t>(a) && b == static_cast<int32_t>(b)) {
    const int32_t a32 = static_cast<int32_t>(a);
    const int32_t b32 = static_cast<int32_t>(b);
    const int32_t q = a32 / b32;
    return (a32 % b32 < 0) ? q - 1 : q;
  }
  const int64_t q = a / b;
  return (a % b < 0) ? q - 1 : q;
}

// a / b for a >= 0, b > 0, in 32 bits where both fit.
int64_t Quotient(int64_t a, int64_t b) {
  if (a <= UINT32_MAX && b <= UINT32_MAX) {
    return static_cast<uint32_t>(a) / static_cast<uint32_t>(b);
  }
  return a / b;
}

int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

// The height is shared out in proportion to the width in each column: cumulative heights at
// the column borders (rounded), so that the parts add up to dy exactly.
void DepositAcross(int32_t* row, int64_t xa, int64_t xb, int32_t dy, int64_t right) {
  const int64_t span = xb - xa;
  const int32_t h = dy < 0 ? -dy : dy;
  const int32_t s = dy < 0 ? -1 : 1;
  int64_t before = 0;
  int64_t x = xa;
  if (x < 0) {
    before = Quotient(h * -xa + span / 2, span);
    row[0] += s * static_cast<int32_t>(before) * 512;
    x = 0;
  }
  const int64_t stop = std::min(xb, right);
  if (x >= stop) return;
  // The heights at the column borders step by 256 h / span, the remainder carried.
  int64_t border = ((x >> 8) + 1) * 256;
  const int64_t start = h * (border - xa) + span / 2;
  int64_t at_border = Quotient(start, span);
  int64_t carry = start - at_border * span;
  const int64_t lift = Quotient(256 * int64_t{h}, span);
  const int64_t spill = 256 * int64_t{h} - lift * span;
  while (x < stop) {
    const int64_t column = x >> 8;
    const int64_t next = std::min(border, xb);
    const int64_t reached = next == xb ? h : at_border;
    const int32_t part = s * static_cast<int32_t>(reached - before);
    const int32_t fa = static_cast<int32_t>(x - column * 256);
    const int32_t fb = static_cast<int32_t>(next - column * 256);
    row[column] += part * (512 - fa - fb);
    row[column + 1] += part * (fa + fb);
    before = reached;
    x = next;
    border += 256;
    at_border += lift;
    carry += spill;
    if (carry >= span) {
      carry -= span;
      ++at_border;
    }
  }
}

// Adds a straight piece lying within one pixel row, from x = xa to x = xb (either order),
// spanning height dy (signed, nonzero, at most one pixel). The pixel columns at or right of
// `width` take nothing; the part left of column 0 lies on its left border. A pixel the piece
// crosses from height y to y + part, entering at fa and leaving at fb (1/256 of the pixel
// from its left), takes part (2 - (fa + fb) / 256) halves, and the pixel after it the rest.
inline void DepositPiece(int32_t* row, int64_t xa, int64_t xb, int32_t dy, int32_t width) {
  if (xa > xb) std::swap(xa, xb);
  const int64_t right = int64_t{width} * 256;
  if (xa >= right) return;
  if (xb <= 0) {
    row[0] += dy * 512;
    return;
  }
  const int64_t c0 = xa >> 8;
  if (xa == xb || c0 == (xb - 1) >> 8) {
    const int32_t f = static_cast<int32_t>(xa - c0 * 256) + static_cast<int32_t>(xb - c0 * 256);
    row[c0] += dy * (512 - f);
    row[c0 + 1] += dy * f;
    return;
  }
  DepositAcross(row, xa, xb, dy, right);
}

// Adds one line, moved by (-ox, -oy), to the band of `rows` rows of cells (`stride` apart)
// that starts at y = 0.
inline void DepositLine(const AreaLine& line, int64_t ox, int64_t oy, int32_t* cells, int32_t rows,
                        int32_t width, int32_t stride) {
  int64_t x0 = line.x0 - ox, y0 = line.y0 - oy, x1 = line.x1 - ox, y1 = line.y1 - oy;
  // Downward lines add, upward ones subtract.
  int32_t sign = 1;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    sign = -1;
  }
  const int64_t bottom = int64_t{rows} * 256;
  if (y1 <= 0 || y0 >= bottom) return;
  const int64_t dx = x1 - x0;
  const int64_t dy = y1 - y0;
  const auto x_at = [&](int64_t y) { return x0 + FloorDiv((y - y0) * dx, dy); };
  int64_t ya = y0, xa = x0;
  if (ya < 0) {
    xa = x_at(0);
    ya = 0;
  }
  const int64_t y_end = std::min(y1, bottom);
  const int64_t x_end = y_end == y1 ? x1 : x_at(y_end);
  int64_t row = ya >> 8;
  const int64_t last_row = (y_end - 1) >> 8;
  int32_t* cells_row = cells + row * stride;
  if (row < last_row) {
    // The crossings of the row borders: the first by division, the others (a line over more
    // than two rows) stepping by dx / dy per row with the remainder carried.
    int64_t y = (row + 1) * 256;
    const int64_t first = (y - y0) * dx;
    const int64_t q = FloorDiv(first, dy);
    int64_t xb = x0 + q;
    DepositPiece(cells_row, xa, xb, sign * static_cast<int32_t>(y - ya), width);
    ++row;
    cells_row += stride;
    xa = xb;
    ya = y;
    if (row < last_row) {
      int64_t carry = first - q * dy;
      const int64_t lift = FloorDiv(256 * dx, dy);
      const int64_t spill = 256 * dx - lift * dy;
      do {
        y += 256;
        xb += lift;
        carry += spill;
        if (carry >= dy) {
          carry -= dy;
          ++xb;
        }
        DepositPiece(cells_row, xa, xb, sign * static_cast<int32_t>(y - ya), width);
        ++row;
        cells_row += stride;
        xa = xb;
        ya = y;
      } while (row < last_row);
    }
  }
  DepositPiece(cells_row, xa, x_end, sign * static_cast<int32_t>(y_end - ya), width);
}

// The same deposits for a band that holds every line whole: all coordinates lie within
// [0, 256 width] x [0, 256 rows], and 256 width times 256 rows is below 2^31, so every
// product below fits 32 bits and no piece needs clipping.

// a / b rounded toward minus infinity, for b > 0.
inline int32_t FloorDiv32(int32_t a, int32_t b) {
  const int32_t q = a / b;
  return (a % b < 0) ? q - 1 : q;
}

// A piece over two columns or more, 0 <= xa < xb: the heights at the column borders are
// rounded as DepositAcross rounds them.
void DepositAcrossInside(int32_t* row, int32_t xa, int32_t xb, int32_t dy) {
  const int32_t span = xb - xa;
  const int32_t h = dy < 0 ? -dy : dy;
  const int32_t s = dy < 0 ? -1 : 1;
  int32_t column = xa >> 8;
  const int32_t last = (xb - 1) >> 8;
  const int32_t fa = xa & 255;
  const int32_t start = h * (256 - fa) + span / 2;
  int32_t at_border = start / span;
  int32_t part = s * at_border;
  row[column] += part * (256 - fa);
  row[column + 1] += part * (256 + fa);
  ++column;
  if (column < last) {
    int32_t carry = start - at_border * span;
    const int32_t lift = 256 * h / span;
    const int32_t spill = 256 * h - lift * span;
    int32_t before = at_border;
    do {
      at_border += lift;
      carry += spill;
      if (carry >= span) {
        carry -= span;
        ++at_border;
      }
      part = s * (at_border - before) * 256;
      row[column] += part;
      row[column + 1] += part;
      before = at_border;
      ++column;
    } while (column < last);
    at_border = before;
  }
  part = s * (h - at_border);
  const int32_t fb = xb - column * 256;
  row[column] += part * (512 - fb);
  row[column + 1] += part * fb;
}

inline void DepositPieceInside(int32_t* row, int32_t xa, int32_t xb, int32_t dy) {
  if (xa > xb) std::swap(xa, xb);
  const int32_t c0 = xa >> 8;
  const int32_t left = c0 * 256;
  if (xb - left <= 256) {
    const int32_t f = (xa - left) + (xb - left);
    row[c0] += dy * (512 - f);
    row[c0 + 1] += dy * f;
    return;
  }
  if (xb - left <= 512) {
    // Two columns: the height at their border as DepositAcross rounds it.
    const int32_t span = xb - xa;
    const int32_t h = dy < 0 ? -dy : dy;
    const int32_t fa = xa - left;
    const int32_t at_border = (h * (256 - fa) + span / 2) / span;
    const int32_t first = dy < 0 ? -at_border : at_border;
    const int32_t second = dy - first;
    const int32_t fb = xb - left - 256;
    row[c0] += first * (256 - fa);
    row[c0 + 1] += first * (256 + fa) + second * (512 - fb);
    row[c0 + 2] += second * fb;
    return;
  }
  DepositAcrossInside(row, xa, xb, dy);
}

inline void DepositLineInside(const AreaLine& line, int32_t ox, int32_t oy, int32_t* cells,
                              int32_t stride) {
  int32_t x0 = line.x0 - ox, y0 = line.y0 - oy, x1 = line.x1 - ox, y1 = line.y1 - oy;
  int32_t sign = 1;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    sign = -1;
  }
  const int32_t dx = x1 - x0;
  const int32_t dy = y1 - y0;
  int32_t row = y0 >> 8;
  const int32_t last_row = (y1 - 1) >> 8;
  int32_t* cells_row = cells + row * stride;
  int32_t xa = x0, ya = y0;
  if (row < last_row) {
    int32_t y = (row + 1) * 256;
    const int32_t first = (y - y0) * dx;
    const int32_t q = FloorDiv32(first, dy);
    int32_t xb = x0 + q;
    DepositPieceInside(cells_row, xa, xb, sign * (y - ya));
    ++row;
    cells_row += stride;
    xa = xb;
    ya = y;
    if (row < last_row) {
      int32_t carry = first - q * dy;
      const int32_t lift = FloorDiv32(256 * dx, dy);
      const int32_t spill = 256 * dx - lift * dy;
      const int32_t step = sign * 256;
      do {
        xb += lift;
        carry += spill;
        if (carry >= dy) {
          carry -= dy;
          ++xb;
        }
        DepositPieceInside(cells_row, xa, xb, step);
        ++row;
        cells_row += stride;
        xa = xb;
      } while (row < last_row);
      ya = row * 256;
    }
  }
  DepositPieceInside(cells_row, xa, x1, sign * (y1 - ya));
}

}  // namespace

AreaCoverage::AreaCoverage(EngineContext& ctx, const IntRect& extent,
                           std::span<const WidePathPoint> outline, const FixedMatrix& matrix,
                           bool even_odd)
    : ctx_(ctx),
      arena_(ctx.CurrentTask().TransientArena()),
      extent_(extent),
      matrix_(matrix),
      even_odd_(even_odd),
      width_((int64_t{extent.x1} - extent.x0) * 256),
      height_((int64_t{extent.y1} - extent.y0) * 256),
      lines_(arena_) {
  if (RectIsEmpty(extent) || outline.empty()) return;
  // Most points give a line or two; curves give more as they grow.
  lines_.Reserve(outline.size() * 2 + 16);
  Walk(outline);
  int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (const AreaLine& line : lines_) {
    x0 = std::min({x0, line.x0, line.x1});
    y0 = std::min({y0, line.y0, line.y1});
    x1 = std::max({x1, line.x0, line.x1});
    y1 = std::max({y1, line.y0, line.y1});
  }
  if (!lines_.IsEmpty()) AddReach(x0, y0, x1, y1);
  if (reach_x0_ > reach_x1_) return;
  // The lines' own box, then what of it lies in the extent.
  inside_ = reach_x0_ >= 0 && reach_y0_ >= 0 && reach_x1_ <= width_ && reach_y1_ <= height_;
  reach_x0_ = std::clamp<int64_t>(reach_x0_, 0, width_);
  reach_x1_ = std::clamp<int64_t>(reach_x1_, 0, width_);
  reach_y0_ = std::max<int64_t>(reach_y0_, 0);
  reach_y1_ = std::min(reach_y1_, height_);
  if (reach_x0_ >= reach_x1_ || reach_y0_ >= reach_y1_) return;
  const auto floor = [](int64_t v) { return static_cast<int32_t>(v >> 8); };
  const auto ceil = [](int64_t v) { return static_cast<int32_t>((v + 255) >> 8); };
  bounds_ = {extent.x0 + floor(reach_x0_), extent.y0 + floor(reach_y0_),
             extent.x0 + ceil(reach_x1_), extent.y0 + ceil(reach_y1_)};
  if (RectIsEmpty(bounds_)) bounds_ = IntRect{};
}

[[gnu::always_inline]] inline void AreaCoverage::AddLine(int64_t x0, int64_t y0, int64_t x1,
                                                          int64_t y1) {
  // Level lines cover no height; lines above or below the extent cover none of its rows.
  if (y0 == y1) return;
  if ((y0 <= 0 && y1 <= 0) || (y0 >= height_ && y1 >= height_)) return;
  // A line right of the extent covers nothing inside it (but what lies left of it does, up
  // to the extent's right side, which its reach keeps). The stored lines' reach is taken
  // once they are all made.
  if (x0 >= width_ && x1 >= width_) {
    AddReach(x0, y0, x1, y1);
    return;
  }
  lines_.PushBack({static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                   static_cast<int32_t>(y1)});
}

void AreaCoverage::AddReach(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  reach_y0_ = std::min(reach_y0_, std::min(y0, y1));
  reach_y1_ = std::max(reach_y1_, std::max(y0, y1));
  reach_x0_ = std::min(reach_x0_, std::min(x0, x1));
  reach_x1_ = std::max(reach_x1_, std::max(x0, x1));
}

void AreaCoverage::Walk(std::span<const WidePathPoint> outline) {
  // A run that does not start with a move draws nothing.
  if (WidePointKind(outline[0]) == kPointLine || WidePointKind(outline[0]) == kPointCurve) return;
  const int64_t origin_x = int64_t{extent_.x0} * 65536;
  const int64_t origin_y = int64_t{extent_.y0} * 65536;
  const auto held = [&](const GridPoint& d, int64_t* out) {
    out[0] = std::clamp((d.x - origin_x + 128) >> 8, -kFar, kFar);
    out[1] = std::clamp((d.y - origin_y + 128) >> 8, -kFar, kFar);
  };
  // Glyphs come with a matrix that only flips them and moves them to their sub-pixel phase:
  // a product by 1.0 and the shift give the point itself, so the signs alone do the same.
  const auto is_unit = [](Fixed v) { return v == kFixedOne || v == -kFixedOne; };
  if (is_unit(matrix_.a) && is_unit(matrix_.d) && matrix_.b == 0 && matrix_.c == 0) {
    const int64_t sign_x = matrix_.a > 0 ? 1 : -1;
    const int64_t sign_y = matrix_.d > 0 ? 1 : -1;
    WalkPoints(outline, [&](const WidePathPoint& p, int64_t* out) {
      const FixedPoint q = WidePointCoords(p);
      held(GridPoint{sign_x * q.x + matrix_.tx, sign_y * q.y + matrix_.ty}, out);
    });
  } else {
    WalkPoints(outline, [&](const WidePathPoint& p, int64_t* out) {
      held(TransformPointWide(matrix_, WidePointCoords(p)), out);
    });
  }
  // Charged once for the whole outline: a charge per line costs a call per line once the
  // budget of a task that may not yield is held at zero.
  while (work_ > 0) {
    const int64_t part = std::min<int64_t>(work_, int64_t{1} << 30);
    ChargeWorkBudget(ctx_, static_cast<int32_t>(part));
    work_ -= part;
  }
}

template <class ToLocal>
void AreaCoverage::WalkPoints(std::span<const WidePathPoint> outline, const ToLocal& local) {
  const WidePathPoint* it = outline.data();
  const WidePathPoint* const end = it + outline.size();
  int64_t start[2] = {0, 0};
  int64_t last_move[2] = {0, 0};
  int64_t current[2] = {0, 0};
  bool open = false;
  bool seen_move = false;
  while (it != end) {
    const PathPointKind kind = WidePointKind(*it);
    int64_t p[2];
    local(*it, p);
    ++it;
    if (kind == kPointMove || kind == kPointClose) {
      if (open) {
        work_ += kLineWork;
        AddLine(current[0], current[1], start[0], start[1]);
      }
      open = false;
      if (kind == kPointMove) {
        start[0] = last_move[0] = current[0] = p[0];
        start[1] = last_move[1] = current[1] = p[1];
        open = seen_move = true;
      }
      continue;
    }
    if (!open) {
      // A segment after a close starts again from the last move point.
      if (!seen_move) break;
      start[0] = current[0] = last_move[0];
      start[1] = current[1] = last_move[1];
      open = true;
    }
    if (kind == kPointLine) {
      work_ += kLineWork;
      AddLine(current[0], current[1], p[0], p[1]);
      current[0] = p[0];
      current[1] = p[1];
      continue;
    }
    // A curve takes this point and the next two; a curve cut short ends the walk.
    if (it == end || it + 1 == end) break;
    int64_t curve[8] = {current[0], current[1], p[0], p[1]};
    local(it[0], curve + 4);
    local(it[1], curve + 6);
    it += 2;
    AddCurve(curve, 0);
    current[0] = curve[6];
    current[1] = curve[7];
  }
  if (open) {
    work_ += kLineWork;
    AddLine(current[0], current[1], start[0], start[1]);
  }
}

void AreaCoverage::AddCurve(const int64_t* p, int depth) {
  const int64_t min_x = std::min({p[0], p[2], p[4], p[6]});
  const int64_t max_x = std::max({p[0], p[2], p[4], p[6]});
  const int64_t min_y = std::min({p[1], p[3], p[5], p[7]});
  const int64_t max_y = std::max({p[1], p[3], p[5], p[7]});
  // A curve wholly outside the extent changes the winding inside it no more than its chord.
  const bool outside = max_y <= 0 || min_y >= height_ || min_x >= width_ || max_x <= 0;
  if (outside || depth >= kMaxCurveDepth) {
    work_ += kLineWork;
    AddLine(p[0], p[1], p[6], p[7]);
    return;
  }
  if (max_x - min_x > kSplitSpan || max_y - min_y > kSplitSpan) {
    int64_t left[8], right[8];
    for (int axis = 0; axis < 2; ++axis) {
      const int64_t a = p[axis], b = p[2 + axis], c = p[4 + axis], d = p[6 + axis];
      const int64_t ab = (a + b) >> 1, bc = (b + c) >> 1, cd = (c + d) >> 1;
      const int64_t abc = (ab + bc) >> 1, bcd = (bc + cd) >> 1;
      const int64_t mid = (abc + bcd) >> 1;
      left[axis] = a, left[2 + axis] = ab, left[4 + axis] = abc, left[6 + axis] = mid;
      right[axis] = mid, right[2 + axis] = bcd, right[4 + axis] = cd, right[6 + axis] = d;
    }
    AddCurve(left, depth + 1);
    AddCurve(right, depth + 1);
    return;
  }
  // n = 2^shift chords at equal steps of the parameter stray at most 3/4 of the larger
  // second difference of the control points over n^2 from the curve.
  const int64_t bend = std::max(Abs(p[0] - 2 * p[2] + p[4]) + Abs(p[1] - 2 * p[3] + p[5]),
                                Abs(p[2] - 2 * p[4] + p[6]) + Abs(p[3] - 2 * p[5] + p[7]));
  // The least shift with 4^shift * 1024 >= 3 * kFlatnessDivisor * bend (at most the
  // largest), from the bit width of the target rather than by trying shifts in turn.
  const int64_t target = 3 * kFlatnessDivisor * bend;
  int shift = 0;
  if (target > 1024) {
    const int width = static_cast<int>(std::bit_width(static_cast<uint64_t>(target - 1)));
    shift = std::min((width - 9) / 2, kMaxFlattenShift);
  }
  work_ += kLineWork << shift;
  if (shift == 0) {
    AddLine(p[0], p[1], p[6], p[7]);
    return;
  }
  // The curve times n^3 at step i is an integer cubic in i: its forward differences walk it
  // exactly, and each point is rounded once.
  const int64_t n = int64_t{1} << shift;
  int64_t f[2], d1[2], d2[2], d3[2];
  for (int axis = 0; axis < 2; ++axis) {
    const int64_t a = 3 * (p[2 + axis] - p[axis]);
    const int64_t b = 3 * (p[axis] - 2 * p[2 + axis] + p[4 + axis]);
    const int64_t c = p[6 + axis] - 3 * p[4 + axis] + 3 * p[2 + axis] - p[axis];
    f[axis] = 0;
    d1[axis] = c + b * n + a * n * n;
    d2[axis] = 6 * c + 2 * b * n;
    d3[axis] = 6 * c;
  }
  const int cube = 3 * shift;
  const int64_t half = int64_t{1} << (cube - 1);
  int64_t x = p[0], y = p[1];
  for (int64_t i = 1; i < n; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      f[axis] += d1[axis];
      d1[axis] += d2[axis];
      d2[axis] += d3[axis];
    }
    const int64_t nx = p[0] + ((f[0] + half) >> cube);
    const int64_t ny = p[1] + ((f[1] + half) >> cube);
    AddLine(x, y, nx, ny);
    x = nx;
    y = ny;
  }
  AddLine(x, y, p[6], p[7]);
}

void AreaCoverage::WriteBytes(uint8_t* out, size_t stride, bool plain) const {
  if (RectIsEmpty(bounds_)) return;
  const int32_t width = bounds_.x1 - bounds_.x0;
  const int32_t height = bounds_.y1 - bounds_.y0;
  const int32_t cells_stride = AreaRowCells(width);
  const int32_t band_rows = std::clamp(kBandCells / cells_stride, 1, height);
  ArenaCheckpoint checkpoint(arena_);
  const size_t cell_count = static_cast<size_t>(band_rows) * static_cast<size_t>(cells_stride);
  auto* cells = static_cast<int32_t*>(arena_.Allocate(cell_count * sizeof(int32_t)));
  std::memset(cells, 0, cell_count * sizeof(int32_t));
  const int64_t ox = (int64_t{bounds_.x0} - extent_.x0) * 256;
  if (!plain && inside_ && band_rows == height && int64_t{width} * height < (1 << 15)) {
    ChargeWorkBudget(ctx_, static_cast<int32_t>(std::min<size_t>(lines_.Size(), 1 << 20)) *
                               kDepositWork);
    const int32_t oy = (bounds_.y0 - extent_.y0) * 256;
    for (const AreaLine& line : lines_) {
      DepositLineInside(line, static_cast<int32_t>(ox), oy, cells, cells_stride);
    }
    for (int32_t r = 0; r < height; ++r) {
      AreaRowToBytes(cells + static_cast<size_t>(r) * static_cast<size_t>(cells_stride), width,
                     even_odd_, out + static_cast<size_t>(r) * stride);
    }
    return;
  }
  for (int32_t top = 0; top < height; top += band_rows) {
    const int32_t rows = std::min(band_rows, height - top);
    ChargeWorkBudget(ctx_, static_cast<int32_t>(std::min<size_t>(lines_.Size(), 1 << 20)) *
                               kDepositWork);
    const int64_t oy = (int64_t{bounds_.y0} - extent_.y0 + top) * 256;
    for (const AreaLine& line : lines_) DepositLine(line, ox, oy, cells, rows, width, cells_stride);
    for (int32_t r = 0; r < rows; ++r) {
      int32_t* row = cells + static_cast<size_t>(r) * static_cast<size_t>(cells_stride);
      uint8_t* to = out + static_cast<size_t>(top + r) * stride;
      if (plain) {
        AreaRowToBytesPlain(row, width, even_odd_, to);
      } else {
        AreaRowToBytes(row, width, even_odd_, to);
      }
    }
  }
}

}  // namespace scryva
