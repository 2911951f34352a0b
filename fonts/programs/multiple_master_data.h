#pragma once
// The two built-in multiple-master fonts that stand in for fonts a document does not embed:
// their bare CFF bytes, the metrics measured from their four masters, and the glyph list
// and capital forms they share.

#include <cstdint>
#include <span>

namespace scryva {

// Both fonts hold these glyphs in this order: the CFF standard strings ".notdef" to
// "zcaron", then "Euro".
inline constexpr uint32_t kMultipleMasterGlyphCount = 230;

// Masters are the corners of the unit design square: master 0 at (0, 0), 1 at (1, 0), 2 at
// (0, 1), 3 at (1, 1); x is the weight axis (stems grow with x), y the width axis.
struct MultipleMasterMetrics {
  // The vertical stem of each master, in design units.
  int16_t master_stems[4];
  int16_t cap_height;
  int16_t x_height;
  // The stem a request without StemV asks for: the regular weight at full width.
  int16_t default_stem_v;
  // Eight values per glyph (1/1024 of the square, DesignLimits) that widen the allowed design
  // region into an octagon, as far as the glyph's outline stays sound when the blend
  // extrapolates (tools/data/make_mm_limits.py); null when the region is the square (sans).
  const int16_t (*limits)[8];
  // The four masters' advance widths of each glyph, in design units.
  const int16_t (*advance_widths)[4];
};

enum class MultipleMasterFamily { kSerif, kSans };

std::span<const uint8_t> MultipleMasterFontBytes(MultipleMasterFamily family);
const MultipleMasterMetrics& MultipleMasterFontMetrics(MultipleMasterFamily family);

// The glyph name of glyph `glyph` (below kMultipleMasterGlyphCount); null outside.
const char* StandardGlyphName(uint32_t glyph);
// The glyph of the capital form: the 61 lowercase letters give their capitals, every other
// glyph itself.
uint32_t CapitalFormGlyph(uint32_t glyph);

}  // namespace scryva
