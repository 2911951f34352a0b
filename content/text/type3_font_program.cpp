#include "content/text/type3_font_program.h"

#include "content/text/type3_font.h"
#include "content/text/type3_glyph_renderer.h"

namespace scryva {

Type3FontProgram::Type3FontProgram(EngineContext& ctx, const Type3Font& font)
    : FontProgram(ctx, DataSourceHandle()),
      font_(&font),
      renderer_(&font.GlyphRenderer()),
      box_(font.BoundingBox()),
      font_matrix_(font.FontMatrix()),
      glyph_count_(font.GlyphCount()) {}

CountedHandle<ScaledFont> Type3FontProgram::CreateScaledFont(const FixedMatrix& m) {
  return MakeCounted<Type3ScaledFont>(Context(), Context(), m, *this);
}

Type3ScaledFont::Type3ScaledFont(EngineContext& ctx, const FixedMatrix& matrix,
                                 const Type3FontProgram& program)
    : ScaledFont(ctx, matrix, program),
      renderer_(&program.GlyphRenderer()),
      box_(RoundRectOutward(TransformRectBounds(program.BoundingBox(), matrix))) {}

GlyphBitmap* Type3ScaledFont::RenderGlyph(const GlyphKey& key, const GlyphSource& source,
                                          const std::optional<IntRect>& clip) {
  return renderer_->RenderBitmap(*this, key, source, clip);
}

}  // namespace scryva
