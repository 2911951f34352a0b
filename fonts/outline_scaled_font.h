#pragma once
// The scaled font of the charstring programs (CFF, Type 1, multiple master).

#include <optional>

#include "fonts/scaled_font.h"

namespace scryva {

// Glyphs are drawn by the program's DrawGlyph into a glyph path and rasterised into 8-bit
// coverage. A cacheable font clips its glyphs to its box grown eight times (no real glyph
// reaches that far; a broken one cannot make huge bitmaps); the others have no clip box and
// their callers always pass one.
class OutlineScaledFont final : public ScaledFont {
 public:
  OutlineScaledFont(EngineContext& ctx, const FixedMatrix& matrix, const FontProgram& program);

  GlyphBitmap* RenderGlyph(const GlyphKey& key, const GlyphSource& source,
                           const std::optional<IntRect>& clip) override;

  // The glyph matrix of `program` at `matrix`: the font matrix followed by the scaled
  // font's matrix (scaled by 0.001 exactly when the font matrix is the usual one).
  static FixedMatrix GlyphMatrix(const FontProgram& program, const FixedMatrix& matrix);

  const std::optional<IntRect>& ClipBox() const { return clip_box_; }

 private:
  std::optional<IntRect> clip_box_;
};

}  // namespace scryva
