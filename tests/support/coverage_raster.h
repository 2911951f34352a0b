#pragma once
// Draining a coverage source into a plain byte raster, for tests, fuzzing and benchmarks.

#include <cstdint>
#include <vector>

#include "raster/coverage_source.h"
#include "runtime/fixed_rect.h"

namespace scryva::testing {

// One byte per pixel of `rect`, rows top to bottom: 0 for empty runs, 255 for full runs, the
// row byte for partial runs. Rows are visited in order with SetRow and NextRow, columns by
// successive runs.
std::vector<uint8_t> DrainCoverage(CoverageSource& source, const IntRect& rect);

// A run as a test reads it.
struct RunRecord {
  int32_t x = 0;
  int32_t end = 0;
  int32_t kind = 0;
  friend bool operator==(const RunRecord&, const RunRecord&) = default;
};
std::vector<RunRecord> RowRuns(CoverageSource& source, int32_t y, int32_t x0, int32_t x1);

}  // namespace scryva::testing
