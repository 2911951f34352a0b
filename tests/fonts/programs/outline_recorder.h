#pragma once
// Collects the points a font program draws, for tests.

#include <cstdint>
#include <vector>

#include "fonts/programs/glyph_outline_sink.h"

namespace scryva::testing {

struct RecordedPoint {
  Fixed x = 0;
  Fixed y = 0;
  OutlinePointKind kind = kOutlineMove;
  friend bool operator==(const RecordedPoint&, const RecordedPoint&) = default;
};

class OutlineRecorder final : public GlyphOutlineSink {
 public:
  void AddPoint(Fixed x, Fixed y, OutlinePointKind kind) override { points.push_back({x, y, kind}); }
  int Count(OutlinePointKind kind) const {
    int n = 0;
    for (const RecordedPoint& p : points) n += p.kind == kind;
    return n;
  }
  std::vector<RecordedPoint> points;
};

}  // namespace scryva::testing
