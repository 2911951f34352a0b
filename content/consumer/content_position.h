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

// A stretch of content that a restricted consumer works on, both ends included, and the
// matrix that places it (between its user space and the run's base matrix).
struct ContentRange {
  ContentPosition low;
  ContentPosition high;
  FixedMatrix matrix;
};

inline bool PositionInRange(const ContentPosition& position, const ContentRange& range) {
  return !PositionLess(position, range.low) && !PositionLess(range.high, position);
}

}  // namespace scryva
