#include "content/text/type3_font_program.h"

#include "content/text/type3_font.h"
#include "content/text/type3_glyph_render.h"

namespace scryva {

Type3FontProgram::Type3FontProgram(EngineContext& ctx, const Type3Font& font)
    : FontProgram(ctx, DataSourceHandle()),
      font_(&font),
      box_(font.BoundingBox()),
      font_matrix_(font.FontMatrix()),
      glyph_count_(font.GlyphCount()) {}

CountedHandle<ScaledFont> Type3FontProgram::CreateScaledFont(const FixedMatrix& m) {
  return MakeCounted<Type3ScaledFont>(Context(), Context(), m, *this);
}

Type3ScaledFont::Type3ScaledFont(EngineContext& ctx, const FixedMatrix& matrix,
                                 const FontProgram& program)
    : ScaledFont(ctx, matrix, program),
      box_(RoundRectOutward(TransformRectBounds(program.BoundingBox(), matrix))) {}

GlyphBitmap* Type3ScaledFont::RenderGlyph(const GlyphKey& key, const GlyphSource& source,
                                          const std::optional<IntRect>& clip) {
  if (!IsCacheable()) return RenderType3GlyphBitmap(*this, key, source, clip);
  return RenderType3GlyphOnTask(*this, key, source, clip);
}

}  // namespace scryva
