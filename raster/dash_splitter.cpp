#include "raster/dash_splitter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/work_budget.h"

namespace scryva {

namespace {

// What each dash, and each segment skipped as invisible, costs of the task's work budget.
constexpr int32_t kDashWork = 100;
// 0.207: the fraction of the width under which a square cap's corner stays within a pixel.
constexpr Fixed kSquareCapReachFactor = 13565;

__extension__ typedef __int128 Wide;

// How far past the end of a dash its cap can light pixels, before and after a curve piece.
Fixed DashCapReach(int32_t cap, Fixed p, Fixed w) {
  switch (cap) {
    case kCapRound:
      return p < w / 2 ? 2 * FixedSqrt(FixedMul(p, w - p)) : FixedAddSaturated(w, p);
    case kCapSquare:
      return FixedAddSaturated(w, p);
    default:
      return p;
  }
}
Fixed DashCapReachAfter(int32_t cap, Fixed p, Fixed w) {
  switch (cap) {
    case kCapRound:
      return DashCapReach(cap, p, w);
    case kCapSquare:
      return p < FixedMul(kSquareCapReachFactor, w) ? 0 : FixedAddSaturated(w, p);
    default:
      return p < w / 2 ? 0 : p - w;
  }
}

// The stretch of the segment (as distances along it) inside the box; from = to = length when
// none of it is.
void VisibleStretch(const FixedRect& box, const StrokeSegment& s, int64_t length, int64_t& from,
                    int64_t& to) {
  double t0 = 0, t1 = 1;
  const double d[2] = {double(s.p1.x) - s.p0.x, double(s.p1.y) - s.p0.y};
  const double p[2] = {double(s.p0.x), double(s.p0.y)};
  const double lo[2] = {double(box.x0), double(box.y0)};
  const double hi[2] = {double(box.x1), double(box.y1)};
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] == 0) {
      if (p[axis] < lo[axis] || p[axis] > hi[axis]) t0 = 2;
      continue;
    }
    double a = (lo[axis] - p[axis]) / d[axis];
    double b = (hi[axis] - p[axis]) / d[axis];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  if (t0 > t1) {
    from = to = length;
    return;
  }
  from = std::clamp<int64_t>(static_cast<int64_t>(std::floor(t0 * double(length))), 0, length);
  to = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(t1 * double(length))), from, length);
}

// Whether one period of the pattern along the segment spans less than a quarter device pixel:
// the cell grid shows such a stretch solid, however many dashes it would take.
bool PatternTooFineAlong(const StrokeMetrics& metrics, const StrokeSegment& s, int64_t period) {
  const double dx = double(s.p1.x) - s.p0.x, dy = double(s.p1.y) - s.p0.y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return false;
  const FixedMatrix& m = metrics.matrix;
  const double ux = dx / length, uy = dy / length;
  const double stretch =
      std::hypot(double(m.a) * ux + double(m.c) * uy, double(m.b) * ux + double(m.d) * uy) /
      65536.0;
  const double device_period = double(period) / 65536.0 * (metrics.scale / 65536.0) * stretch;
  return device_period < 0.25;
}

}  // namespace

int64_t SegmentLength(const StrokeSegment& s) {
  const double dx = double(s.p1.x) - s.p0.x, dy = double(s.p1.y) - s.p0.y;
  if (dy == 0) return static_cast<int64_t>(std::abs(dx));
  if (dx == 0) return static_cast<int64_t>(std::abs(dy));
  return std::llround(std::hypot(dx, dy));
}

FixedPoint PointAlong(const StrokeSegment& s, int64_t distance) {
  const int64_t length = SegmentLength(s);
  if (distance <= 0 || length == 0) return s.p0;
  if (distance >= length) return s.p1;
  const auto along = [&](Fixed a, Fixed b) {
    return static_cast<Fixed>(a + static_cast<int64_t>(Wide{int64_t{b} - a} * distance / length));
  };
  return {along(s.p0.x, s.p1.x), along(s.p0.y, s.p1.y)};
}

bool DashGapsInvisible(const SmallIntArray<8>& lengths, Fixed threshold) {
  const size_t n = lengths.Count();
  const size_t step = n % 2 == 0 ? 2 : 1;
  for (size_t i = n % 2 == 0 ? 1 : 0; i < n; i += step) {
    if (lengths[i] > threshold) return false;
  }
  return true;
}

DashSplitter::DashSplitter(EngineContext& ctx, Arena& arena, const StrokeMetrics& metrics,
                           SubpathHandler& wrapped)
    : ctx_(ctx), metrics_(metrics), wrapped_(wrapped), dash_(arena, metrics) {
  const SmallIntArray<8>& lengths = metrics.dash_lengths;
  int64_t sum = 0;
  for (size_t i = 0; i < lengths.Count(); ++i) {
    if (lengths[i] < 0) solid_ = true;
    sum += lengths[i];
  }
  period_ = lengths.Count() % 2 == 1 ? 2 * sum : sum;
  // A pattern finer than a quarter pixel shows as solid on the coverage grid anyway.
  const int64_t finest = std::max<int64_t>(5, metrics.device_pixel / 4);
  if (period_ < finest) solid_ = true;
  const Fixed p = metrics.device_pixel;
  if (metrics.hairline) {
    threshold_ = threshold_after_curve_ = p;
    solid_ = solid_ || DashGapsInvisible(lengths, p);
  } else {
    threshold_ = DashCapReach(metrics.params->line_cap, p, metrics.width);
    threshold_after_curve_ = DashCapReachAfter(metrics.params->line_cap, p, metrics.width);
  }
}

void DashSplitter::CopyRange(const SegmentList& list, const PathPosition& from,
                             const PathPosition& to) {
  for (size_t i = from.segment; i <= to.segment && i < list.Count(); ++i) {
    const StrokeSegment& s = list.At(i);
    const int64_t length = SegmentLength(s);
    const int64_t a = i == from.segment ? from.distance : 0;
    const int64_t b = i == to.segment ? to.distance : length;
    // A dash that starts at the very end of a segment starts on the next one.
    if (a == length && i < to.segment) continue;
    StrokeSegment piece = s;
    piece.p0 = PointAlong(s, a);
    piece.p1 = PointAlong(s, b);
    // Only the path's own corners keep their join style.
    if (a > 0) piece.vertex_flags &= ~kVertexAtStart;
    if (b < length) piece.vertex_flags &= ~kVertexAtEnd;
    dash_.Append(piece);
  }
}

void DashSplitter::EmitDash(const SegmentList& list, const PathPosition& from,
                            const PathPosition& to, OutlineEmitter& emitter) {
  ChargeWorkBudget(ctx_, kDashWork);
  if (from.segment == to.segment && from.segment < list.Count()) {
    // A dash of one straight piece has no join: only its caps reach beyond it.
    const StrokeSegment& s = list.At(from.segment);
    const FixedRect& box = metrics_.hairline ? metrics_.cull : metrics_.cap_cull;
    if (LineCullTest(box, PointAlong(s, from.distance), PointAlong(s, to.distance))) return;
  }
  dash_.Clear();
  CopyRange(list, from, to);
  wrapped_.HandleSubpath(dash_, emitter);
  dash_.Clear();
}

void DashSplitter::HandleSubpath(SegmentList& list, OutlineEmitter& emitter) {
  if (list.IsEmpty()) return;
  if (solid_) {
    wrapped_.HandleSubpath(list, emitter);
    return;
  }
  const SmallIntArray<8>& lengths = metrics_.dash_lengths;
  const size_t n = lengths.Count();
  if (metrics_.hairline || list.Count() == 1) {
    const Fixed t = list.LastWasCurvePiece() ? threshold_after_curve_ : threshold_;
    if (DashGapsInvisible(lengths, t)) {
      wrapped_.HandleSubpath(list, emitter);
      return;
    }
  }
  // The phase, reduced modulo the period first so that a huge phase costs no more than the
  // pattern's length; a negative phase counts back from the start.
  int64_t d = metrics_.dash_phase % period_;
  if (d < 0) d += period_;
  size_t entry = 0;
  bool on = true;
  while (d > 0 && d >= lengths[entry]) {
    d -= lengths[entry];
    entry = (entry + 1) % n;
    on = !on;
  }
  int64_t remaining = lengths[entry] - d;
  const auto next_entry = [&] {
    entry = (entry + 1) % n;
    on = !on;
    remaining = lengths[entry];
  };

  // The first dash of a closed subpath is kept back and stroked with the last one, so that
  // the dash turns the corner at the start point.
  const bool closed = list.Closed();
  bool first_kept = false;
  bool first_open = closed && on;
  PathPosition first_end;
  bool dash_open = false;
  PathPosition dash_start;
  const auto end_dash = [&](const PathPosition& at) {
    if (first_open) {
      first_open = false;
      first_kept = true;
      first_end = at;
    } else {
      EmitDash(list, dash_start, at, emitter);
    }
    dash_open = false;
  };

  // Advances the pattern by `amount` at once: what lies there cannot be seen.
  const auto skip = [&](int64_t amount) {
    ChargeWorkBudget(ctx_, kDashWork);
    if (amount < remaining) {
      remaining -= amount;
      return;
    }
    amount = (amount - remaining) % period_;
    next_entry();
    while (amount >= remaining) {
      amount -= remaining;
      next_entry();
    }
    remaining -= amount;
  };

  const size_t count = list.Count();
  for (size_t i = 0; i < count; ++i) {
    const StrokeSegment& s = list.At(i);
    const int64_t length = SegmentLength(s);
    // Only the part of the segment inside the visible box is walked dash by dash; a dash is
    // cut where the segment leaves the box, beyond the reach of its caps.
    int64_t visible_from = 0;
    int64_t visible_to = length;
    VisibleStretch(metrics_.cull, s, length, visible_from, visible_to);
    int64_t pos = 0;
    if (visible_from > 0) {
      if (dash_open) end_dash({i, 0});
      skip(visible_from);
      pos = visible_from;
    }
    if (visible_from < visible_to && PatternTooFineAlong(metrics_, s, period_)) {
      // Solid over the visible stretch: one dash runs through it, and the pattern moves on.
      if (!dash_open) {
        dash_open = true;
        dash_start = {i, pos};
      }
      skip(visible_to - pos);
      pos = visible_to;
      if (!on) end_dash({i, visible_to});
    }
    for (;;) {
      if (on && !dash_open) {
        dash_open = true;
        dash_start = {i, pos};
      }
      // On a closed subpath a dash that reaches the end goes on into the first one.
      const bool runs_on =
          on && first_kept && i + 1 == count && remaining == visible_to - pos;
      if (remaining > visible_to - pos || runs_on) {
        remaining -= visible_to - pos;
        pos = visible_to;
        break;
      }
      pos += remaining;
      if (on) end_dash({i, pos});
      next_entry();
      ChargeWorkBudget(ctx_, 1);
    }
    if (visible_to < length) {
      if (dash_open) end_dash({i, visible_to});
      skip(length - visible_to);
    }
  }

  const PathPosition list_end{count - 1, SegmentLength(list.At(count - 1))};
  if (first_open) {
    // The whole closed subpath lies in its first dash: stroked as the closed path it is.
    dash_.Clear();
    for (const StrokeSegment& s : list.Segments()) dash_.Append(s);
    dash_.MarkClosed();
    wrapped_.HandleSubpath(dash_, emitter);
    dash_.Clear();
    return;
  }
  const bool last_open = dash_open && (dash_start.segment != list_end.segment ||
                                       dash_start.distance != list_end.distance ||
                                       lengths[entry] == 0);
  if (first_kept) {
    ChargeWorkBudget(ctx_, kDashWork);
    dash_.Clear();
    if (last_open) CopyRange(list, dash_start, list_end);
    CopyRange(list, {0, 0}, first_end);
    wrapped_.HandleSubpath(dash_, emitter);
    dash_.Clear();
  } else if (last_open) {
    EmitDash(list, dash_start, list_end, emitter);
  }
}

}  // namespace scryva
