#pragma once
// The scaled font of the TrueType programs.

#include <optional>

#include "fonts/scaled_font.h"

namespace scryva {

// Glyphs are loaded at the scaled font's matrix by the TrueType glyph loader and rasterised
// into 8-bit coverage through the matrix the loader hands back. Without a clip box from the
// caller, coverage is limited to 200 pixels around the glyph origin.
class TrueTypeScaledFont final : public ScaledFont {
 public:
  TrueTypeScaledFont(EngineContext& ctx, const FixedMatrix& matrix, const FontProgram& program);

  GlyphBitmap* RenderGlyph(const GlyphKey& key, const GlyphSource& source,
                           const std::optional<IntRect>& clip) override;
};

// The default clip box of TrueType glyphs, in whole device pixels around the origin.
inline constexpr IntRect kTrueTypeGlyphClip{-200, -200, 200, 200};

}  // namespace scryva
