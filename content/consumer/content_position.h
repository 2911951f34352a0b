#pragma once
// Where an operator lies in a run of content: the position every consumer counts.

#include <cstdint>

#include "runtime/fixed_matrix.h"
#include "runtime/key_order.h"

namespace scryva {

// The run, the operator's number in it, and two counters, a byte and a flag that the
// consumers that walk glyphs advance within one operator. Ordered field by field.
struct ContentPosition {
  int32_t run = 0;
  uint32_t operator_count = 0;
  uint32_t first_counter = 0;
  uint32_t second_counter = 0;
  uint8_t byte = 0;
  bool flag = false;

  SixPartKey Key() const {
    return {run, operator_count, first_counter, second_counter, byte, flag};
  }
  friend bool operator==(const ContentPosition&, const ContentPosition&) = default;
};

inline bool PositionLess(const ContentPosition& a, const ContentPosition& b) {
  return CompareSixPartKeys(a.Key(), b.Key()) < 0;
}

// How a layout moved one segment of a glyph run: `glyph_count` glyphs from where the
// previous move ended, moved by (dx, dy) in the space of `matrix`.
struct SegmentMove {
  FixedMatrix matrix;
  Fixed dx = 0;
  Fixed dy = 0;
  uint32_t glyph_count = 0;
};

// A stretch of content that a restricted consumer works on, both ends included, and the
// matrix that places it (between its user space and the run's base matrix). A layout that
// moves text within the stretch attaches its segment moves (`moves`, `move_count`).
struct ContentRange {
  ContentPosition low;
  ContentPosition high;
  FixedMatrix matrix;
  const SegmentMove* moves = nullptr;
  uint32_t move_count = 0;
};

inline bool PositionInRange(const ContentPosition& position, const ContentRange& range) {
  return !PositionLess(position, range.low) && !PositionLess(range.high, position);
}

}  // namespace scryva
