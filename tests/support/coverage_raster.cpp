#include "tests/support/coverage_raster.h"

namespace scryva::testing {

std::vector<uint8_t> DrainCoverage(CoverageSource& source, const IntRect& rect) {
  const int32_t width = rect.x1 - rect.x0;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * (rect.y1 - rect.y0));
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    if (y == rect.y0) {
      source.SetRow(y);
    } else {
      source.NextRow();
    }
    uint8_t* row = pixels.data() + static_cast<size_t>(y - rect.y0) * width;
    for (int32_t x = rect.x0; x < rect.x1;) {
      const int32_t end = source.Run(x, rect.x1);
      for (int32_t c = x; c < end; ++c) {
        uint8_t value = 0;
        if (source.run_kind == kRunFull) value = 255;
        if (source.run_kind == kRunValues) value = source.RowByte(c);
        row[c - rect.x0] = value;
      }
      x = end;
    }
  }
  return pixels;
}

std::vector<RunRecord> RowRuns(CoverageSource& source, int32_t y, int32_t x0, int32_t x1) {
  std::vector<RunRecord> runs;
  source.SetRow(y);
  for (int32_t x = x0; x < x1;) {
    const int32_t end = source.Run(x, x1);
    runs.push_back({x, end, source.run_kind});
    x = end;
  }
  return runs;
}

}  // namespace scryva::testing
