#include "fonts/outline_scaled_font.h"

#include <algorithm>

#include "runtime/engine_error.h"

namespace scryva {

OutlineScaledFont::OutlineScaledFont(EngineContext& ctx, const FixedMatrix& matrix,
                                     const FontProgram& program)
    : ScaledFont(ctx, matrix, program) {
  if (!IsCacheable()) return;
  const FixedMatrix grown = ConcatMatrix(matrix, FixedMatrix{8 * kFixedOne, 0, 0, 8 * kFixedOne, 0, 0});
  IntRect box = RoundRectOutward(TransformRectBounds(program.BoundingBox(), grown));
  box.x0 = std::max(box.x0, -0x7FFF);
  box.y0 = std::max(box.y0, -0x7FFF);
  clip_box_ = box;
}

FixedMatrix OutlineScaledFont::GlyphMatrix(const FontProgram& program, const FixedMatrix& matrix) {
  const FixedMatrix font_matrix = program.FontMatrix();
  if (IsThousandthMatrix(font_matrix)) {
    return {ScaleByThousandth(matrix.a), ScaleByThousandth(matrix.b), ScaleByThousandth(matrix.c),
            ScaleByThousandth(matrix.d), ScaleByThousandth(matrix.tx), ScaleByThousandth(matrix.ty)};
  }
  return ConcatMatrix(font_matrix, matrix);
}

GlyphBitmap* OutlineScaledFont::RenderGlyph(const GlyphKey& /*key*/, const GlyphSource& /*source*/,
                                            const std::optional<IntRect>& /*clip*/) {
  // Rasterising needs the glyph coverage of the rasteriser, which is not here yet.
  ThrowRuntimeError(Context(), kUnsupported);
}

}  // namespace scryva
