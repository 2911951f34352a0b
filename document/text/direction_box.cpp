#include "document/text/direction_box.h"

#include <algorithm>

namespace scryva {

namespace {

// 0.99: directions closer than this count as the same (or a quarter turn apart).
constexpr Fixed kNearlyOne = 64880;

Fixed Negate(Fixed v) { return FixedNegate(v); }

}  // namespace

DirectionBox RectAsFreeBox(const FixedRect& r) {
  DirectionBox box;
  box.flags = DirectionBox::kFreeFlag;
  box.dx = kFixedOne;
  box.dy = 0;
  box.along_low = r.x0;
  box.along_high = r.x1;
  box.across_low = r.y0;
  box.across_high = r.y1;
  return box;
}

DirectionBox DirectionBox::Union(const DirectionBox& a, const DirectionBox& b) {
  DirectionBox r;
  r.flags = a.IsFree() && b.IsFree() ? kFreeFlag : 0;
  r.dx = a.dx;
  r.dy = a.dy;
  r.along_low = std::min(a.along_low, b.along_low);
  r.along_high = std::max(a.along_high, b.along_high);
  r.across_low = std::min(a.across_low, b.across_low);
  r.across_high = std::max(a.across_high, b.across_high);
  return r;
}

DirectionBox DirectionBox::Intersect(const DirectionBox& a, const DirectionBox& b) {
  DirectionBox r;
  r.flags = a.IsFree() && b.IsFree() ? kFreeFlag : 0;
  r.dx = a.dx;
  r.dy = a.dy;
  r.along_low = std::max(a.along_low, b.along_low);
  r.along_high = std::min(a.along_high, b.along_high);
  r.across_low = std::max(a.across_low, b.across_low);
  r.across_high = std::min(a.across_high, b.across_high);
  if (r.along_high < r.along_low || r.across_high < r.across_low) r.MakeEmpty();
  return r;
}

DirectionBox DirectionBox::Turn(const DirectionBox& box, int32_t code) {
  DirectionBox r = box;
  switch (code) {
    case kTurnSame:
      break;
    case kTurnQuarter:
      r.dx = Negate(box.dy);
      r.dy = box.dx;
      r.along_low = box.across_low;
      r.along_high = box.across_high;
      r.across_low = Negate(box.along_high);
      r.across_high = Negate(box.along_low);
      break;
    case kTurnHalf:
      r.dx = Negate(box.dx);
      r.dy = Negate(box.dy);
      r.along_low = Negate(box.along_high);
      r.along_high = Negate(box.along_low);
      r.across_low = Negate(box.across_high);
      r.across_high = Negate(box.across_low);
      break;
    case kTurnThreeQuarters:
      r.dx = box.dy;
      r.dy = Negate(box.dx);
      r.along_low = Negate(box.across_high);
      r.along_high = Negate(box.across_low);
      r.across_low = box.along_low;
      r.across_high = box.along_high;
      break;
    default:
      // No frame to express the box in: callers test compatibility first.
      r.MakeEmpty();
      break;
  }
  return r;
}

int32_t DirectionBox::TurnBetween(const DirectionBox& a, const DirectionBox& b) {
  if (a.IsEmpty() || b.IsEmpty()) return kTurnIncompatible;
  if (a.dx == b.dx && a.dy == b.dy) return kTurnSame;
  const int64_t dot = int64_t{FixedMul(a.dy, b.dy)} + FixedMul(a.dx, b.dx);
  if (dot > kNearlyOne) return kTurnSame;
  if (!a.IsFree()) return kTurnIncompatible;
  if (dot < -kNearlyOne) return kTurnHalf;
  const int64_t cross = int64_t{FixedMul(a.dx, b.dy)} - FixedMul(a.dy, b.dx);
  if (cross > kNearlyOne) return kTurnQuarter;
  if (cross < -kNearlyOne) return kTurnThreeQuarters;
  return kTurnOther;
}

bool DirectionBox::Compatible(const DirectionBox& a, const DirectionBox& b,
                              bool same_direction_only) {
  if (same_direction_only) return TurnBetween(a, b) == kTurnSame;
  const int32_t code = a.IsFree() ? TurnBetween(a, b) : TurnBetween(b, a);
  return code == kTurnSame || code == kTurnQuarter || code == kTurnHalf ||
         code == kTurnThreeQuarters;
}

DirectionBox DirectionBox::Merge(const DirectionBox& line, const DirectionBox& run) {
  if (!Compatible(line, run, false)) return DirectionBox{};
  const DirectionBox* first = &line;
  const DirectionBox* second = &run;
  if (!run.IsFree()) {
    if (!line.IsFree()) return Union(line, run);
    // The fixed run gives the frame.
    std::swap(first, second);
  }
  return Union(*first, Turn(*second, TurnBetween(*second, *first)));
}

DirectionBox DirectionBox::Join(const DirectionBox& line, const DirectionBox& run) {
  DirectionBox m = Merge(line, run);
  if (m.IsEmpty()) return m;
  // A run may reach back over the line by at most a tenth of its own length.
  const int64_t slack = run.AlongExtent() / 10;
  if (!line.IsFree()) {
    return int64_t{m.along_low} + slack < line.along_low ? DirectionBox{} : m;
  }
  DirectionBox l = Turn(line, TurnBetween(line, m));
  if (!run.IsFree()) return int64_t{m.along_low} + slack < l.along_low ? DirectionBox{} : m;
  // Two boxes of unknown direction: the direction is the one in which they lie side by side.
  if (m.AlongExtent() - l.AlongExtent() < m.AcrossExtent() - l.AcrossExtent()) {
    m = Turn(m, kTurnQuarter);
    l = Turn(l, kTurnQuarter);
  }
  if (m.along_low == l.along_low) {
    if (m.along_high > l.along_high) m.flags &= ~kFreeFlag;
    return m;
  }
  if (m.along_high == l.along_high) {
    if (m.along_low < l.along_low) m.flags &= ~kFreeFlag;
    return Turn(m, kTurnHalf);
  }
  return DirectionBox{};
}

DirectionBox DirectionBox::JoinBackward(const DirectionBox& line, const DirectionBox& run) {
  return Turn(Join(Turn(line, kTurnQuarter), Turn(run, kTurnQuarter)), kTurnThreeQuarters);
}

DirectionBox DirectionBox::JoinCjk(const DirectionBox& line, DirectionBox& run) {
  const DirectionBox m = Join(line, run);
  if (!m.IsEmpty()) return m;
  DirectionBox r = run;
  r.flags |= kFreeFlag;
  const DirectionBox m2 = Join(line, r);
  if (m2.IsEmpty()) return m2;
  if (m2.AcrossExtent() > 2 * line.AcrossExtent()) return DirectionBox{};
  run = Turn(r, TurnBetween(r, m2));
  return m2;
}

}  // namespace scryva
