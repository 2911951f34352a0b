#pragma once
// The stroker's writer of outlines into a PackedPath. The last two segments handed to it stay
// pending, so that join and cap code can still see them; whoever drives an emitter ends with
// two Flush calls.

#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/fixed_point.h"

namespace scryva {

class PackedPath;

// kind: 0 none, 1 move, 2 line, 3 curve, 4 close. A move or line uses p0; a curve uses p0 and
// p1 as control points and p2 as end point.
struct PendingSegment {
  FixedPoint p0;
  FixedPoint p1;
  FixedPoint p2;
  int32_t kind = 0;
};

class OutlineEmitter {
 public:
  // With a scale other than 1.0 every coordinate is multiplied by it on writing.
  explicit OutlineEmitter(PackedPath& target, Fixed scale = kFixedOne)
      : target_(&target), scale_(scale), older_(&slots_[0]), newer_(&slots_[1]) {}
  OutlineEmitter(const OutlineEmitter&) = delete;
  OutlineEmitter& operator=(const OutlineEmitter&) = delete;

  // Writes the older slot, empties it and swaps the slots.
  void Flush();
  void MoveTo(const FixedPoint& p);
  void LineTo(const FixedPoint& p);
  void CurveTo(const FixedPoint& c1, const FixedPoint& c2, const FixedPoint& end);
  void Close();

  PendingSegment& Older() { return *older_; }
  PendingSegment& Newer() { return *newer_; }
  Fixed Scale() const { return scale_; }

 private:
  void Emit(PendingSegment& slot);

  PackedPath* target_;
  Fixed scale_;
  PendingSegment slots_[2];
  PendingSegment* older_;
  PendingSegment* newer_;
};

}  // namespace scryva
