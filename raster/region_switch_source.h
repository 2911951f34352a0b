#pragma once
// What a group painter shows over an area that reaches outside its own extent: its own planes
// inside its rectangle, its parent's outside, switched run by run.

#include <cstdint>

#include "runtime/fixed_rect.h"
#include "raster/paint_source.h"

namespace scryva {

// Entries: the inner source's, then the outer source's; a run outside the rectangle reports
// the inner entry count plus the outer source's kind. Bounds are the outer source's.
class RegionSwitchSource final : public PaintSource {
 public:
  RegionSwitchSource(Arena& arena, PaintSource& outer, PaintSource& inner, const IntRect& rect);

  void SetRow(int32_t y) override { row_ = y; }
  void NextRow() override { ++row_; }
  int32_t Run(int32_t x, int32_t limit) override;
  void CollectInputs(InputCollector& target) override;
  void Release() override;

 private:
  PaintSource& outer_;
  PaintSource& inner_;
  IntRect rect_;
  int32_t row_ = 0;
  int32_t column_ = 0;
};

}  // namespace scryva
