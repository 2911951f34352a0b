#include "fonts/glyph_path_sink.h"

namespace scryva {

namespace {

// The kind rides in bit 0 of each coordinate; the most negative values are kept clear of
// 0x80000000 so that the coordinate stays a value the scan conversion can negate.
constexpr Fixed KeepInRange(Fixed v) { return v < -0x7FFFFFFE ? static_cast<Fixed>(0x80000002) : v; }

}  // namespace

void GlyphPathSink::AddPoint(Fixed x, Fixed y, OutlinePointKind kind) {
  points_.EmplaceBack(
      MakeWidePathPoint(KeepInRange(x), KeepInRange(y), static_cast<PathPointKind>(kind)));
}

}  // namespace scryva
