#include "raster/round_arc.h"

#include <algorithm>
#include <cmath>

#include "raster/outline_emitter.h"

namespace scryva {

namespace {

// Entry i: 4/3 tan(theta / 4) x 65536 truncated, where cos theta = i / 128.
constexpr int32_t kArcFactorTable[129] = {
    36194, 35994, 35795, 35596, 35397, 35198, 35000, 34801, 34604, 34406,
    34208, 34011, 33814, 33617, 33420, 33223, 33027, 32830, 32634, 32437,
    32241, 32045, 31848, 31652, 31456, 31259, 31063, 30867, 30670, 30474,
    30277, 30081, 29884, 29687, 29490, 29292, 29095, 28897, 28699, 28501,
    28303, 28104, 27905, 27706, 27507, 27307, 27106, 26906, 26705, 26503,
    26301, 26099, 25896, 25692, 25488, 25284, 25079, 24873, 24666, 24459,
    24252, 24043, 23834, 23624, 23413, 23202, 22989, 22776, 22561, 22346,
    22129, 21912, 21693, 21474, 21253, 21031, 20807, 20582, 20356, 20128,
    19899, 19669, 19436, 19202, 18966, 18728, 18489, 18247, 18003, 17757,
    17508, 17257, 17004, 16748, 16489, 16227, 15962, 15694, 15422, 15146,
    14867, 14584, 14296, 14004, 13706, 13403, 13095, 12781, 12460, 12132,
    11796, 11452, 11098, 10735, 10360, 9973, 9572, 9156, 8721, 8265,
    7784, 7274, 6728, 6136, 5482, 4743, 3869, 2733, 0,
};

__extension__ typedef __int128 Wide;

FixedPoint Add(const FixedPoint& p, const FixedPoint& q) {
  return {SaturateToFixed(int64_t{p.x} + q.x), SaturateToFixed(int64_t{p.y} + q.y)};
}
FixedPoint Sub(const FixedPoint& p, const FixedPoint& q) {
  return {SaturateToFixed(int64_t{p.x} - q.x), SaturateToFixed(int64_t{p.y} - q.y)};
}
FixedPoint Scale(Fixed k, const FixedPoint& v) {
  return {SaturateToFixed((int64_t{k} * v.x) >> 16), SaturateToFixed((int64_t{k} * v.y) >> 16)};
}
// A quarter turn in the arc's direction.
FixedPoint Turn(const FixedPoint& v, bool clockwise) {
  return clockwise ? FixedPoint{v.y, FixedNegate(v.x)} : FixedPoint{FixedNegate(v.y), v.x};
}

// The direction halfway from a to b in the arc's direction, of length r.
FixedPoint MidDirection(const FixedPoint& a, const FixedPoint& b, Fixed r, bool clockwise) {
  const double cross = double(a.x) * b.y - double(a.y) * b.x;
  double mx = double(a.x) + b.x, my = double(a.y) + b.y;
  const double length = std::hypot(mx, my);
  // Opposite vectors, or a bisector on the wrong side (the arc goes the long way round).
  const bool long_way = clockwise ? cross > 0 : cross < 0;
  if (length < 1e-6 * (std::abs(double(r)) + 1)) {
    const FixedPoint t = Turn(a, clockwise);
    mx = t.x;
    my = t.y;
  } else if (long_way) {
    mx = -mx;
    my = -my;
  }
  const double l = std::hypot(mx, my);
  if (l == 0) return a;
  return {SaturateToFixed(std::llround(mx / l * r)), SaturateToFixed(std::llround(my / l * r))};
}

void AppendArcPiece(OutlineEmitter& emitter, const FixedPoint& centre, const FixedPoint& a,
                    const FixedPoint& b, Fixed r, bool clockwise) {
  // The cosine of the piece's angle in 64 bits: a handle factor read from the clamped table.
  const Wide dot = Wide{a.x} * b.x + Wide{a.y} * b.y;
  const Wide r2 = Wide{r} * r;
  const int64_t index = r2 <= 0 ? 0 : static_cast<int64_t>((dot * 256 / r2 + 1) >> 1);
  const Fixed k = ArcHandleFactor(index);
  const FixedPoint c1 = Add(Add(centre, a), Scale(k, Turn(a, clockwise)));
  const FixedPoint c2 = Sub(Add(centre, b), Scale(k, Turn(b, clockwise)));
  emitter.CurveTo(c1, c2, Add(centre, b));
}

}  // namespace

Fixed ArcHandleFactor(int64_t index) { return kArcFactorTable[std::clamp<int64_t>(index, 0, 128)]; }

void EmitRoundArc(OutlineEmitter& emitter, const FixedPoint& from_centre, const FixedPoint& from,
                  const FixedPoint& to_centre, const FixedPoint& to, Fixed radius,
                  bool clockwise) {
  if (radius <= 0) return;
  const FixedPoint centre{static_cast<Fixed>((int64_t{from_centre.x} + to_centre.x) >> 1),
                          static_cast<Fixed>((int64_t{from_centre.y} + to_centre.y) >> 1)};
  const FixedPoint a = Sub(from, from_centre);
  const FixedPoint b = Sub(to, to_centre);
  // The quadrant of the turn decides between one, two and four pieces.
  const double dot = double(a.x) * b.x + double(a.y) * b.y;
  const double cross = double(a.x) * b.y - double(a.y) * b.x;
  const bool short_way = clockwise ? cross <= 0 : cross >= 0;
  int quadrant = short_way ? (dot >= 0 ? 1 : 2) : (dot < 0 ? 3 : 4);
  if (quadrant == 1) {
    AppendArcPiece(emitter, centre, a, b, radius, clockwise);
    return;
  }
  const FixedPoint m = MidDirection(a, b, radius, clockwise);
  if (quadrant == 2) {
    AppendArcPiece(emitter, centre, a, m, radius, clockwise);
    AppendArcPiece(emitter, centre, m, b, radius, clockwise);
    return;
  }
  const FixedPoint m1 = MidDirection(a, m, radius, clockwise);
  const FixedPoint m2 = MidDirection(m, b, radius, clockwise);
  AppendArcPiece(emitter, centre, a, m1, radius, clockwise);
  AppendArcPiece(emitter, centre, m1, m, radius, clockwise);
  AppendArcPiece(emitter, centre, m, m2, radius, clockwise);
  AppendArcPiece(emitter, centre, m2, b, radius, clockwise);
}

void EmitSemicircle(OutlineEmitter& emitter, const FixedPoint& centre, const FixedPoint& v) {
  constexpr Fixed k = 36194;
  const auto map = [&](Fixed x, Fixed y) {
    // x' = v.x x - v.y y + c.x, y' = v.y x + v.x y + c.y, in 64 bits.
    const int64_t px = ((int64_t{v.x} * x - int64_t{v.y} * y) >> 16) + centre.x;
    const int64_t py = ((int64_t{v.y} * x + int64_t{v.x} * y) >> 16) + centre.y;
    return FixedPoint{SaturateToFixed(px), SaturateToFixed(py)};
  };
  emitter.CurveTo(map(kFixedOne, -k), map(k, -kFixedOne), map(0, -kFixedOne));
  emitter.CurveTo(map(-k, -kFixedOne), map(-kFixedOne, -k), map(-kFixedOne, 0));
}

}  // namespace scryva
