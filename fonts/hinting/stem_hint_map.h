#pragma once
// The vertical grid fitting of charstring glyphs: a monotone piecewise-linear map from glyph
// y to device y whose breakpoints are horizontal stem edges moved onto whole pixels.

#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

struct CffFontDict;
class EngineContext;

// At most this many stems (horizontal and vertical together) per hint set.
inline constexpr int kMaxStemHints = 96;

// A stem {start, end} in glyph units; widths -20 and -21 mark ghost stems that have one edge.
struct StemPair {
  Fixed start = 0;
  Fixed end = 0;
};

// Up to 96 bits, most significant bit of the first byte first, horizontal stems first and
// vertical stems after them. Without a present mask every stem is selected.
struct HintMask {
  uint8_t bytes[12] = {};
  bool present = false;
  bool Selects(int i) const { return (bytes[i >> 3] >> (7 - (i & 7))) & 1; }
};

struct BlueZone {
  Fixed bottom = 0;  // glyph units
  Fixed top = 0;
  Fixed flat = 0;  // whole device pixels
  bool is_bottom = false;
};

// The alignment zones of one font dictionary at one vertical scale.
struct BlueZoneSet {
  Fixed scale = 0;  // d: device units per glyph unit
  bool suppress_overshoot = false;
  Fixed overshoot = 0;  // r, device units
  Fixed blue_scale = 0;
  Fixed blue_shift = 0;
  Fixed blue_fuzz = 0;
  int32_t count = 0;
  BlueZone zones[12];
};

BlueZoneSet BuildBlueZones(const CffFontDict& dict, Fixed d);

// One edge of a stem: kinds 1 (lone lower edge), 2 (lone upper edge), 4 (lower edge of a
// stem), 8 (upper edge), plus kAlignedEdge once moved to a zone.
struct StemEdge {
  int32_t kind = 0;
  Fixed glyph = 0;
  Fixed device = 0;
  Fixed slope = 0;
};

inline constexpr int32_t kAlignedEdge = 16;

class StemHintMap {
 public:
  bool IsValid() const { return valid_; }
  void Invalidate() { valid_ = false; }
  int32_t EdgeCount() const { return count_; }
  const StemEdge& Edge(int32_t i) const { return edges_[i]; }

  // Rebuilds the map from the selected horizontal stems (`mask` indexes horizontal stems
  // first, then `vertical_count` vertical ones), each moved up by `start_y`.
  void Build(const StemPair* horizontal, int32_t horizontal_count, int32_t vertical_count,
             const HintMask& mask, Fixed start_y, const BlueZoneSet& zones);

  // Device y of glyph y. Points mostly advance along the outline, so the search starts at
  // the segment used last.
  Fixed Map(Fixed y);

 private:
  bool Insert(const StemEdge* lower, const StemEdge* upper);
  void Snap();

  bool valid_ = false;
  Fixed scale_ = 0;
  int32_t count_ = 0;
  int32_t cached_ = 0;
  StemEdge edges_[2 * kMaxStemHints];
};

}  // namespace scryva
