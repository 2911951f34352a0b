#include "raster/subpath_stroker.h"

#include <algorithm>
#include <cmath>

#include "runtime/line_intersection.h"
#include "runtime/work_budget.h"
#include "raster/outline_emitter.h"
#include "raster/round_arc.h"
#include "raster/stroke_segments.h"

namespace scryva {

namespace {

// What each offset segment costs of the task's work budget.
constexpr int32_t kStrokeSegmentWork = 200;
// Offset points closer than this (16/65536 in x and y) need no join between them.
constexpr Fixed kJoinTolerance = 0x40000;
// About 0.01 h^2: a turn toward the offset side by more than this is an inner corner.
constexpr Fixed kInnerTurnFactor = 655;

__extension__ typedef __int128 Wide;

FixedPoint Add(const FixedPoint& p, const FixedPoint& q) {
  return {SaturateToFixed(int64_t{p.x} + q.x), SaturateToFixed(int64_t{p.y} + q.y)};
}
FixedPoint Sub(const FixedPoint& p, const FixedPoint& q) {
  return {SaturateToFixed(int64_t{p.x} - q.x), SaturateToFixed(int64_t{p.y} - q.y)};
}
FixedPoint Negate(const FixedPoint& p) { return {FixedNegate(p.x), FixedNegate(p.y)}; }
// u x v and u . v in 16.16 without wrapping.
int64_t Cross(const FixedPoint& u, const FixedPoint& v) {
  return static_cast<int64_t>((Wide{u.x} * v.y - Wide{u.y} * v.x) >> 16);
}
int64_t Dot(const FixedPoint& u, const FixedPoint& v) {
  return static_cast<int64_t>((Wide{u.x} * v.x + Wide{u.y} * v.y) >> 16);
}
double Length(const FixedPoint& v) { return std::hypot(double(v.x), double(v.y)); }

// The end point of a pending outline segment, when it has one.
bool SlotEnd(const PendingSegment& slot, FixedPoint& out) {
  if (slot.kind == 1 || slot.kind == 2) {
    out = slot.p0;
    return true;
  }
  if (slot.kind == 3) {
    out = slot.p2;
    return true;
  }
  return false;
}

}  // namespace

SubpathStroker::SubpathStroker(EngineContext& ctx, const StrokeMetrics& metrics)
    : ctx_(ctx), metrics_(metrics) {
  const int64_t h = metrics.half_width;
  const int64_t q = metrics.quarter_pixel;
  // The chord of an arc whose offset points are this close in direction strays less than
  // about q from the arc.
  smooth_join_threshold_ = ((h * h) >> 16) + ((2 * q * q) >> 16) - ((4 * q * h) >> 16);
  inner_turn_threshold_ = FixedMul(kInnerTurnFactor, metrics.half_width_squared);
}

void SubpathStroker::Reset() {
  pieces_ = 0;
  last_offset_ = {};
  last_centre_ = {};
  end_vertex_ = false;
  pending_ = false;
}

void SubpathStroker::HandleSubpath(SegmentList& list, OutlineEmitter& emitter) {
  if (list.IsEmpty()) return;
  const StrokeSegment& first = list.At(0);
  if (list.Count() == 1 && !first.curve) {
    ChargeWorkBudget(ctx_, kStrokeSegmentWork);
    SingleLineOutline(first, emitter);
    return;
  }
  bool any = false;
  for (const StrokeSegment& s : list.Segments()) any = any || !s.IsDegenerate();
  if (!any) {
    RoundDot(first.p0, emitter);
    return;
  }
  Reset();
  open_ = !list.Closed();
  bool ok;
  if (!open_) {
    emitter.MoveTo(first.p0);
    ok = Pass(list, emitter, true, Start::kLine, false) &&
         Pass(list, emitter, true, Start::kNone, true);
    emitter.LineTo(first.p0);
    Reset();
    if (ok) {
      ok = Pass(list, emitter, false, Start::kLine, false) &&
           Pass(list, emitter, false, Start::kNone, true);
      emitter.LineTo(first.p0);
    }
  } else {
    ok = Pass(list, emitter, true, Start::kMove, false) &&
         Pass(list, emitter, false, Start::kNone, false) &&
         Pass(list, emitter, true, Start::kNone, true);
  }
  if (ok) {
    emitter.Close();
  } else if (open_) {
    // Every segment too short to have a direction: a dot where it is.
    RoundDot(first.p0, emitter);
  }
}

bool SubpathStroker::Pass(const SegmentList& list, OutlineEmitter& emitter, bool forward,
                          Start start, bool closing) {
  int32_t emitted = 0;
  const size_t n = list.Count();
  // Stepped through rather than read by index: a subpath may hold 100,000 segments.
  auto position = forward ? list.Segments().begin() : list.Segments().end();
  for (size_t k = 0; k < n; ++k) {
    const StrokeSegment& segment = forward ? *position++ : *--position;
    if (segment.IsDegenerate()) continue;
    OffsetPen pen(metrics_, segment, forward);
    OffsetPiece piece;
    while (pen.NextPiece(piece)) {
      ChargeWorkBudget(ctx_, kStrokeSegmentWork);
      if (!piece.valid) {
        // The next join bridges the gap from the last offset point.
        pending_ = true;
        continue;
      }
      if (emitted == 0) {
        if (start == Start::kMove) emitter.MoveTo(piece.offset_start);
        if (start == Start::kLine) emitter.LineTo(piece.offset_start);
      }
      if (closing) {
        Join(emitter, piece, false);
        return true;
      }
      Join(emitter, piece, true);
      EmitPiece(emitter, piece);
      ++emitted;
    }
  }
  if (emitted == 0) return false;
  if (open_ && !closing) EndCap(emitter);
  return true;
}

void SubpathStroker::EmitPiece(OutlineEmitter& emitter, const OffsetPiece& piece) {
  if (!piece.curve) {
    emitter.LineTo(piece.offset_end);
  } else if (const std::optional<FixedPoint> fold = IntersectSegments(
                 piece.offset_start, piece.start, piece.offset_end, piece.end)) {
    // The normals at the ends cross: the offset runs backward between them. Going out to the
    // crossing, round the reversed curve and back covers the fold with nonzero winding.
    emitter.LineTo(*fold);
    emitter.LineTo(piece.offset_end);
    emitter.CurveTo(piece.c2, piece.c1, piece.offset_start);
    emitter.LineTo(*fold);
    emitter.LineTo(piece.offset_end);
  } else {
    emitter.CurveTo(piece.c1, piece.c2, piece.offset_end);
  }
  last_offset_ = piece.offset_end;
  last_centre_ = piece.end;
  end_vertex_ = piece.end_vertex;
  pending_ = false;
  ++pieces_;
}

void SubpathStroker::Join(OutlineEmitter& emitter, const OffsetPiece& piece, bool with_following) {
  if (pieces_ == 0) return;
  const FixedPoint vertex = pending_ ? piece.start : last_centre_;
  const FixedPoint& offset = piece.offset_start;
  if (PointsWithinTolerance(last_offset_, offset, kJoinTolerance)) return;
  const FixedPoint e1 = Sub(last_offset_, last_centre_);
  const FixedPoint e2 = Sub(offset, vertex);
  if (Cross(e1, e2) >= inner_turn_threshold_) {
    if (InnerJoin(emitter, piece, with_following, vertex)) return;
  } else if (piece.start_vertex || end_vertex_) {
    switch (metrics_.params->line_join) {
      case kJoinMiter:
        // A curve starts from the offset point itself, not somewhere along its line.
        MiterJoin(emitter, vertex, offset, with_following && !piece.curve);
        break;
      case kJoinRound:
        SmoothJoin(emitter, vertex, offset);
        break;
      default:
        emitter.LineTo(offset);
        break;
    }
  } else {
    SmoothJoin(emitter, vertex, offset);
  }
  ++pieces_;
  last_centre_ = vertex;
  last_offset_ = offset;
  end_vertex_ = false;
  pending_ = false;
}

bool SubpathStroker::InnerJoin(OutlineEmitter& emitter, const OffsetPiece& piece, bool with_following,
                               const FixedPoint& vertex) {
  // Where the pending offset line crosses the new one, both are cut at the crossing.
  FixedPoint from;
  if (with_following && !piece.curve && emitter.Newer().kind == 2 && SlotEnd(emitter.Older(), from)) {
    std::optional<FixedPoint> x =
        IntersectSegments(from, emitter.Newer().p0, piece.offset_start, piece.offset_end);
    if (x) {
      // Lines along an axis keep their exact coordinate at the crossing.
      const FixedPoint to = emitter.Newer().p0;
      if (from.x == to.x) {
        x->x = to.x;
      } else if (piece.offset_start.x == piece.offset_end.x) {
        x->x = piece.offset_start.x;
      }
      if (from.y == to.y) {
        x->y = to.y;
      } else if (piece.offset_start.y == piece.offset_end.y) {
        x->y = piece.offset_start.y;
      }
      emitter.Newer().p0 = *x;
      return true;
    }
  }
  // Otherwise through the centre line, which the nonzero fill covers anyway.
  emitter.LineTo(last_centre_);
  if (vertex != last_centre_) emitter.LineTo(vertex);
  emitter.LineTo(piece.offset_start);
  return false;
}

void SubpathStroker::MiterJoin(OutlineEmitter& emitter, const FixedPoint& vertex,
                               const FixedPoint& offset, bool with_following) {
  const FixedPoint& l = last_offset_;
  const FixedPoint& r = last_centre_;
  const FixedPoint e1 = Sub(l, r);
  const FixedPoint e2 = Sub(offset, vertex);
  std::optional<FixedPoint> m;
  if (std::abs(Cross(e1, e2)) > 3) {
    m = IntersectLines(l, Add(l, {e1.y, FixedNegate(e1.x)}), offset,
                       Add(offset, {FixedNegate(e2.y), e2.x}));
  }
  const double limit = double(metrics_.half_width) * metrics_.params->miter_limit / 65536.0;
  if (!m || Length(Sub(*m, vertex)) > limit) {
    emitter.LineTo(offset);
    return;
  }
  // Lines along an axis keep their exact coordinate at the miter point.
  if (l.x == r.x) {
    m->y = l.y;
  } else if (offset.x == vertex.x) {
    m->y = offset.y;
  }
  if (l.y == r.y) {
    m->x = l.x;
  } else if (offset.y == vertex.y) {
    m->x = offset.x;
  }
  // The miter point on the pending line's extension lengthens that line instead of adding one.
  FixedPoint from;
  PendingSegment& newer = emitter.Newer();
  bool extended = false;
  if (newer.kind == 2 && SlotEnd(emitter.Older(), from)) {
    const FixedPoint dir = Sub(newer.p0, from);
    const double manhattan = std::abs(double(dir.x)) + std::abs(double(dir.y));
    if (manhattan * 0.75 > kFixedOne) {
      const double off = std::abs(double(Cross(Sub(*m, newer.p0), dir))) * 65536.0 / Length(dir);
      if (off <= metrics_.quarter_pixel) {
        newer.p0 = *m;
        extended = true;
      }
    }
  }
  if (!extended) emitter.LineTo(*m);
  if (!with_following) emitter.LineTo(offset);
}

void SubpathStroker::SmoothJoin(OutlineEmitter& emitter, const FixedPoint& vertex,
                                const FixedPoint& offset) {
  const FixedPoint e1 = Sub(last_offset_, last_centre_);
  const FixedPoint e2 = Sub(offset, vertex);
  if (Dot(e1, e2) > smooth_join_threshold_) {
    emitter.LineTo(offset);
    return;
  }
  EmitRoundArc(emitter, last_centre_, last_offset_, vertex, offset, metrics_.half_width,
               Cross(e1, e2) <= 0);
}

void SubpathStroker::EndCap(OutlineEmitter& emitter) {
  const FixedPoint p = last_centre_;
  const FixedPoint n = Sub(last_offset_, p);
  switch (metrics_.params->line_cap) {
    case kCapRound:
      EmitSemicircle(emitter, p, n);
      break;
    case kCapSquare: {
      const FixedPoint d{n.y, FixedNegate(n.x)};
      if (emitter.Newer().kind == 2) {
        emitter.Newer().p0 = Add(Add(p, n), d);
        emitter.LineTo(Add(Sub(p, n), d));
      } else {
        emitter.LineTo(Add(Add(p, n), d));
        emitter.LineTo(Add(Sub(p, n), d));
        emitter.LineTo(Sub(p, n));
      }
      break;
    }
    default:
      emitter.LineTo(Sub(p, n));
      break;
  }
  last_offset_ = Sub(p, n);
  last_centre_ = p;
  ++pieces_;
}

void SubpathStroker::SingleLineOutline(const StrokeSegment& segment,
                                       OutlineEmitter& emitter) const {
  FixedPoint d;
  if (!ScaleToLength(Sub(segment.p1, segment.p0), metrics_.half_width, 0, d)) {
    RoundDot(segment.p0, emitter);
    return;
  }
  const FixedPoint n{FixedNegate(d.y), d.x};
  FixedPoint a = segment.p0;
  FixedPoint b = segment.p1;
  if (metrics_.params->line_cap == kCapRound) {
    emitter.MoveTo(Add(b, n));
    EmitSemicircle(emitter, b, n);
    emitter.LineTo(Sub(a, n));
    EmitSemicircle(emitter, a, Negate(n));
  } else {
    if (metrics_.params->line_cap == kCapSquare) {
      a = Sub(a, d);
      b = Add(b, d);
    }
    emitter.MoveTo(Add(a, n));
    emitter.LineTo(Add(b, n));
    emitter.LineTo(Sub(b, n));
    emitter.LineTo(Sub(a, n));
  }
  emitter.Close();
}

void SubpathStroker::RoundDot(const FixedPoint& centre, OutlineEmitter& emitter) const {
  if (metrics_.params->line_cap != kCapRound || metrics_.half_width <= 0) return;
  const Fixed h = metrics_.half_width;
  emitter.MoveTo(Add(centre, {0, h}));
  EmitSemicircle(emitter, centre, {0, h});
  EmitSemicircle(emitter, centre, {0, FixedNegate(h)});
  emitter.Close();
}

}  // namespace scryva
