#pragma once
// How a font turns the bytes of a shown string into glyphs and advances.

#include <cstddef>
#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

// One decoded character code.
struct DecodedGlyph {
  // A glyph index, glyph-name index or CID, as the font kind defines.
  uint32_t glyph = 0;
  // Horizontal advance in em units (1.0 = the font size).
  Fixed advance = 0;
  // Vertical metrics of vertical fonts, in em units.
  Fixed w1y = 0;
  Fixed vx = 0;
  Fixed vy = 0;
  // The code was the single byte 32, which word spacing applies to.
  bool word_space = false;
};

// A font's code map; owned by its font.
class FontCodeMap {
 public:
  virtual ~FontCodeMap() = default;
  // Consumes one character code at `cursor` (which must be before `end`) and fills `out`.
  virtual void Decode(const uint8_t*& cursor, const uint8_t* end, DecodedGlyph& out) const = 0;
  virtual bool IsVertical() const = 0;
  virtual size_t MemorySize() const = 0;
};

// One-byte codes: two flat tables, so a byte costs two reads.
class SingleByteCodeMap final : public FontCodeMap {
 public:
  void Decode(const uint8_t*& cursor, const uint8_t* end, DecodedGlyph& out) const override;
  bool IsVertical() const override { return false; }
  size_t MemorySize() const override { return sizeof(*this); }

  uint32_t glyphs[256] = {};
  Fixed widths[256] = {};
};

}  // namespace scryva
