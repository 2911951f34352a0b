#pragma once
// A box measured in a frame turned to the text direction, so that horizontal, vertical,
// rotated and upside-down text are compared alike: `along` is the extent along the unit
// direction d (p . d), `across` the extent along its left normal (-d.y, d.x). A free box has no
// known direction yet (a single glyph) and may be turned by quarter turns to fit a line.
//
// Extents are 16.16; every sum, difference and product that could leave 32 bits is taken in
// 64 bits, so text far off the page or very large compares soundly.

#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/fixed_rect.h"

namespace scryva {

struct DirectionBox {
  static constexpr uint32_t kEmptyFlag = 1;
  static constexpr uint32_t kFreeFlag = 2;

  // Results of TurnBetween, arguments of Turn.
  static constexpr int32_t kTurnSame = 1;
  static constexpr int32_t kTurnQuarter = 2;  // counterclockwise
  static constexpr int32_t kTurnHalf = 4;
  static constexpr int32_t kTurnThreeQuarters = 8;
  static constexpr int32_t kTurnOther = 16;
  static constexpr int32_t kTurnIncompatible = 32;

  uint32_t flags = kEmptyFlag;
  Fixed dx = 0;
  Fixed dy = 0;
  Fixed along_low = 0;
  Fixed along_high = 0;
  Fixed across_low = 0;
  Fixed across_high = 0;

  bool IsEmpty() const { return (flags & kEmptyFlag) != 0; }
  bool IsFree() const { return (flags & kFreeFlag) != 0; }
  void MakeEmpty() { flags = kEmptyFlag; }
  int64_t AlongExtent() const { return int64_t{along_high} - along_low; }
  int64_t AcrossExtent() const { return int64_t{across_high} - across_low; }

  // b is already expressed in a's frame.
  static DirectionBox Union(const DirectionBox& a, const DirectionBox& b);
  static DirectionBox Intersect(const DirectionBox& a, const DirectionBox& b);
  // The same box in the frame turned by `code` (1, 2, 4 or 8; 32 gives an empty box).
  static DirectionBox Turn(const DirectionBox& box, int32_t code);
  // How b's direction lies against a's.
  static int32_t TurnBetween(const DirectionBox& a, const DirectionBox& b);
  static bool Compatible(const DirectionBox& a, const DirectionBox& b, bool same_direction_only);
  // The union of a line and a run in a common frame; empty when their directions disagree.
  static DirectionBox Merge(const DirectionBox& line, const DirectionBox& run);
  // A run joining a line at its end: empty when the run would extend the line backwards.
  static DirectionBox Join(const DirectionBox& line, const DirectionBox& run);
  static DirectionBox JoinBackward(const DirectionBox& line, const DirectionBox& run);
  // Join for lines of CJK text, where a run may also stack across the line; `run` may be
  // rewritten to the turned box that joined.
  static DirectionBox JoinCjk(const DirectionBox& line, DirectionBox& run);
};

// A device rectangle as a free box along x, across y.
DirectionBox RectAsFreeBox(const FixedRect& r);

}  // namespace scryva
