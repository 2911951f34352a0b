#pragma once
// The glyph path a scaled font draws into: outline points in the rasteriser's wide form.

#include <span>

#include "fonts/programs/glyph_outline_sink.h"
#include "raster/wide_path_point.h"
#include "runtime/heap_vector.h"

namespace scryva {

// Points on an arena, contiguous, as the glyph coverage reads them.
class GlyphPathSink final : public GlyphOutlineSink {
 public:
  explicit GlyphPathSink(Arena& arena) : points_(arena, 32) {}
  void AddPoint(Fixed x, Fixed y, OutlinePointKind kind) override;
  std::span<const WidePathPoint> Points() const { return {points_.Data(), points_.Size()}; }

 private:
  ArenaVector<WidePathPoint> points_;
};

}  // namespace scryva
