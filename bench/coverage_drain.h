#pragma once
// Draining a coverage source into an 8-bit target, as the raster benchmarks do on our side:
// full runs set, partial runs kept at their highest coverage.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "raster/coverage_source.h"

namespace scryva::bench {

// Drains `source` over `bounds` (inside the target) into `target`, `stride` bytes a row;
// returns the pixels given coverage.
inline size_t DrainCoverage(CoverageSource& source, const IntRect& bounds, uint8_t* target,
                            size_t stride) {
  size_t covered = 0;
  for (int32_t y = bounds.y0; y < bounds.y1; ++y) {
    if (y == bounds.y0) {
      source.SetRow(y);
    } else {
      source.NextRow();
    }
    uint8_t* row = target + static_cast<size_t>(y) * stride;
    for (int32_t x = bounds.x0; x < bounds.x1;) {
      const int32_t end = source.Run(x, bounds.x1);
      if (source.run_kind == kRunFull) {
        std::memset(row + x, 255, static_cast<size_t>(end - x));
        covered += static_cast<size_t>(end - x);
      } else if (source.run_kind == kRunValues) {
        for (int32_t c = x; c < end; ++c) row[c] = std::max(row[c], source.RowByte(c));
        covered += static_cast<size_t>(end - x);
      }
      x = end;
    }
  }
  return covered;
}

}  // namespace scryva::bench
