#pragma once
// Running statistics of 16.16 samples (count, extremes, mean and the sum of squared
// deviations, kept scaled so that it never saturates), and the fonts and sizes of a line.
// Nothing allocates or throws; a merge that would take the count past 0x7FFF is dropped.

#include <cstdint>

#include "document/text/direction_box.h"
#include "runtime/fixed.h"

namespace scryva {

struct RunningStats {
  static constexpr int32_t kMaxCount = 0x7FFF;

  int32_t count = 0;
  Fixed minimum = 0x7FFFFFFF;
  Fixed maximum = static_cast<Fixed>(0x80000001);
  Fixed mean = 0;
  // The sum of squared deviations from the mean, divided by 2^shift; deviations are taken
  // divided by 2^(shift / 2).
  Fixed m2 = 0;
  int32_t shift = 0;

  // One sample of value `v` and weight `weight`.
  static RunningStats Sample(Fixed v, int32_t weight);
  // b merged into a.
  static void Merge(RunningStats& a, const RunningStats& b);
  static Fixed StdDev(const RunningStats& s);
  // A share of the mean while few samples are in, the spread as the count grows; 0 for an
  // empty record.
  static Fixed Tolerance(const RunningStats& s, Fixed factor, Fixed fraction);
  static bool Accepts(const RunningStats& s, Fixed v, Fixed factor, Fixed fraction);
  // Whether the two ranges of mean +- tolerance meet; an empty record overlaps nothing.
  static bool Overlaps(const RunningStats& a, const RunningStats& b, Fixed factor,
                       Fixed fraction);
};

// a + (b - a) x wb / (wa + wb).
Fixed WeightedLerp(int32_t wa, Fixed a, int32_t wb, Fixed b);

// The box's along extent as a sample into `along`, its across extent into `across`.
void AddBoxExtentsToStats(RunningStats& along, RunningStats& across, const DirectionBox& box);

// The font and sizes of a line or block: the font key of its runs (0 when they used
// different fonts) and the device font sizes weighted by character counts.
struct LineFontStats {
  uintptr_t font_key = 0;
  RunningStats sizes;

  static void Add(LineFontStats& stats, uintptr_t font_key, Fixed size, int32_t weight);
  // A smaller run right after a few large letters of one font and size.
  static bool EndsDropCap(const LineFontStats& stats, Fixed size);
  static void Merge(LineFontStats& a, const LineFontStats& b);
  static bool Compatible(const LineFontStats& a, const LineFontStats& b);
};

}  // namespace scryva
