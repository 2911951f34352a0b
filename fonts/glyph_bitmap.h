#pragma once
// One glyph's coverage at one scaled font and sub-pixel phase.

#include <cstdint>

#include "runtime/fixed_rect.h"
#include "runtime/ordered_tree.h"

namespace scryva {

// A glyph of a scaled font: the glyph number (as the program selects glyphs) and the
// sub-pixel phase word (bits 0 to 7 the x phase, bits 8 up the y phase, each below the
// scaled font's oversampling factor on that axis).
struct GlyphKey {
  uint32_t glyph = 0;
  uint32_t phase = 0;
  friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

constexpr uint32_t MakePhaseWord(uint32_t x_phase, uint32_t y_phase) {
  return (x_phase & 0xFF) | (y_phase << 8);
}

// Glyph number first, then the phase word, both unsigned.
constexpr int CompareGlyphKeys(const GlyphKey& key, const GlyphKey& other) {
  if (key.glyph != other.glyph) return key.glyph < other.glyph ? -1 : 1;
  if (key.phase != other.phase) return key.phase < other.phase ? -1 : 1;
  return 0;
}

// A header and (x1 - x0) x (y1 - y0) coverage bytes right after it, row by row from y0,
// each 0 (empty) to 255 (full). The box is in whole device pixels relative to the glyph
// origin; an empty glyph has the box {0 0 0 0} and no bytes.
struct GlyphBitmap : OrderedTreeNode {
  GlyphKey key;
  // Filled by the glyph painting that caches the bitmap.
  int32_t painter_words[2] = {0, 0};
  IntRect box;

  int32_t Width() const { return box.x1 - box.x0; }
  int32_t Height() const { return box.y1 - box.y0; }
  uint8_t* Coverage() { return reinterpret_cast<uint8_t*>(this + 1); }
  const uint8_t* Coverage() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

struct GlyphBitmapOrder {
  int operator()(const GlyphKey& key, const GlyphBitmap& bitmap) const {
    return CompareGlyphKeys(key, bitmap.key);
  }
};

}  // namespace scryva
