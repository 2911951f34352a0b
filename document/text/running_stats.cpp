#include "document/text/running_stats.h"

#include <algorithm>

#include "runtime/fixed.h"

namespace scryva {

namespace {

// Deviations are scaled down until they stay below this (90.0), so that their square fits.
constexpr Fixed kMaxScaledDeviation = 0x5A0000;
// 1.9: a drop cap is at least this much larger than the text after it.
constexpr Fixed kDropCapRatio = 124518;
constexpr int32_t kDropCapMaxLetters = 12;

// Arithmetic shift right that keeps the sign and accepts any count.
Fixed ShiftDown(Fixed v, int32_t n) {
  if (n <= 0) return v;
  if (n >= 31) return v < 0 ? -1 : 0;
  return v >> n;
}

}  // namespace

RunningStats RunningStats::Sample(Fixed v, int32_t weight) {
  RunningStats s;
  s.count = weight;
  s.minimum = v;
  s.maximum = v;
  s.mean = v;
  return s;
}

Fixed WeightedLerp(int32_t wa, Fixed a, int32_t wb, Fixed b) {
  const int64_t total = int64_t{wa} + wb;
  if (total == 0) return a;
  const int64_t t = (int64_t{wb} << 16) / total;
  return SaturateToFixed(a + ((t * (int64_t{b} - a)) >> 16));
}

void RunningStats::Merge(RunningStats& a, const RunningStats& b) {
  if (b.count <= 0) return;
  if (static_cast<uint32_t>(a.count) + static_cast<uint32_t>(b.count) > kMaxCount) return;
  if (a.count <= 0) {
    a = b;
    return;
  }
  a.minimum = std::min(a.minimum, b.minimum);
  a.maximum = std::max(a.maximum, b.maximum);
  const int64_t total = int64_t{a.count} + b.count;
  const Fixed f = static_cast<Fixed>((int64_t{a.count} << 16) / total);
  const int64_t delta = int64_t{b.mean} - a.mean;
  a.mean = WeightedLerp(a.count, a.mean, b.count, b.mean);
  // a.count x b.count / (a.count + b.count) in 16.16: at most 0x7FFF x 1.0.
  const Fixed w = static_cast<Fixed>(int64_t{b.count} * f);
  Fixed b_m2 = b.m2;
  if (b.shift > a.shift) {
    a.m2 = ShiftDown(a.m2, b.shift - a.shift);
    a.shift = b.shift;
  } else {
    b_m2 = ShiftDown(b_m2, a.shift - b.shift);
  }
  auto rescale = [&] {
    a.m2 = ShiftDown(a.m2, 2);
    a.shift += 2;
    b_m2 = ShiftDown(b_m2, 2);
  };
  int64_t d = a.shift / 2 >= 63 ? 0 : Abs64(delta) >> (a.shift / 2);
  while (d >= kMaxScaledDeviation) {
    d >>= 1;
    rescale();
  }
  Fixed s = FixedMul(static_cast<Fixed>(d), static_cast<Fixed>(d));
  while (w > kFixedOne && s > FixedDiv(kFixedMax, w)) {
    s = ShiftDown(s, 2);
    rescale();
  }
  Fixed t = FixedMul(w, s);
  for (;;) {
    bool overflow = false;
    const Fixed partial = FixedAddChecked(b_m2, t, overflow);
    const Fixed sum = FixedAddChecked(partial, a.m2, overflow);
    if (!overflow) {
      a.m2 = sum;
      break;
    }
    t = ShiftDown(t, 2);
    rescale();
  }
  a.count = static_cast<int32_t>(total);
}

Fixed RunningStats::StdDev(const RunningStats& s) {
  if (s.minimum == s.maximum || s.count < 2) return 0;
  const Fixed r = FixedSqrt(s.m2 / (s.count - 1));
  const int32_t up = s.shift / 2;
  if (up >= 32) return 0;
  return SaturateToFixed(int64_t{r} << up);
}

Fixed RunningStats::Tolerance(const RunningStats& s, Fixed factor, Fixed fraction) {
  // An empty record has no mean to measure from (and no count to divide by).
  if (s.count <= 0) return 0;
  const int64_t squared = int64_t{s.count} * s.count;
  const Fixed share = static_cast<Fixed>(Abs64(FixedMul(s.mean, fraction) / squared));
  return std::max(share, FixedMul(factor, StdDev(s)));
}

bool RunningStats::Accepts(const RunningStats& s, Fixed v, Fixed factor, Fixed fraction) {
  if (s.count <= 0) return false;
  if (v == s.mean) return true;
  return Abs64(int64_t{v} - s.mean) < Tolerance(s, factor, fraction);
}

bool RunningStats::Overlaps(const RunningStats& a, const RunningStats& b, Fixed factor,
                            Fixed fraction) {
  if (a.count <= 0 || b.count <= 0) return false;
  if (a.mean == b.mean) return true;
  const int64_t ta = Tolerance(a, factor, fraction);
  const int64_t tb = Tolerance(b, factor, fraction);
  if (a.mean < b.mean) return a.mean + ta >= b.mean - tb;
  return b.mean + tb >= a.mean - ta;
}

void AddBoxExtentsToStats(RunningStats& along, RunningStats& across, const DirectionBox& box) {
  RunningStats::Merge(along, RunningStats::Sample(SaturateToFixed(box.AlongExtent()), 1));
  RunningStats::Merge(across, RunningStats::Sample(SaturateToFixed(box.AcrossExtent()), 1));
}

void LineFontStats::Add(LineFontStats& stats, uintptr_t font_key, Fixed size, int32_t weight) {
  if (stats.sizes.count <= 0) {
    stats.font_key = font_key;
  } else if (stats.font_key != font_key) {
    stats.font_key = 0;
  }
  RunningStats::Merge(stats.sizes, RunningStats::Sample(size, weight));
}

bool LineFontStats::EndsDropCap(const LineFontStats& stats, Fixed size) {
  const RunningStats& s = stats.sizes;
  return s.count <= kDropCapMaxLetters && size < s.mean && stats.font_key != 0 &&
         s.minimum == s.maximum && s.mean > FixedMul(size, kDropCapRatio);
}

void LineFontStats::Merge(LineFontStats& a, const LineFontStats& b) {
  if (b.sizes.count <= 0) return;
  if (a.sizes.count <= 0) {
    a.font_key = b.font_key;
  } else if (a.font_key != b.font_key) {
    a.font_key = 0;
  }
  RunningStats::Merge(a.sizes, b.sizes);
}

bool LineFontStats::Compatible(const LineFontStats& a, const LineFontStats& b) {
  if (a.sizes.count <= 0 || b.sizes.count <= 0) return true;
  // 0.25 of the spread, or the whole mean while few samples are in.
  if (!RunningStats::Overlaps(a.sizes, b.sizes, kFixedOne / 4, kFixedOne)) return false;
  if (a.font_key == 0) return true;
  return b.font_key == 0 || b.font_key == a.font_key;
}

}  // namespace scryva
