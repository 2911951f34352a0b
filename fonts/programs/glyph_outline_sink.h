#pragma once
// Where the font programs write glyph outlines.

#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

// The kinds of outline points: a move starts a subpath, a line ends a straight segment, three
// curve points in a row (two control points and the end point) form one cubic segment, and
// a close ends the subpath (its coordinates mean nothing and are 0).
enum OutlinePointKind : uint8_t {
  kOutlineMove = 0,
  kOutlineLine = 1,
  kOutlineCurve = 2,
  kOutlineClose = 3,
};

// Receives the points of a glyph outline in device space (16.16), in order. The scaled fonts
// hand the rasteriser's glyph path to the programs through one of these; tests collect the
// points to look at them.
class GlyphOutlineSink {
 public:
  virtual ~GlyphOutlineSink() = default;
  virtual void AddPoint(Fixed x, Fixed y, OutlinePointKind kind) = 0;
};

}  // namespace scryva
