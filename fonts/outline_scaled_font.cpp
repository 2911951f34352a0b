#include "fonts/outline_scaled_font.h"

#include <algorithm>

#include "fonts/glyph_path_sink.h"
#include "raster/area_coverage.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

namespace {

// The font's box through the matrix grown eight times, in whole pixels.
IntRect GrownFontBox(const FontProgram& program, const FixedMatrix& matrix) {
  const FixedMatrix grown =
      ConcatMatrix(matrix, FixedMatrix{8 * kFixedOne, 0, 0, 8 * kFixedOne, 0, 0});
  IntRect box = RoundRectOutward(TransformRectBounds(program.BoundingBox(), grown));
  box.x0 = std::max(box.x0, -0x7FFF);
  box.y0 = std::max(box.y0, -0x7FFF);
  return box;
}

}  // namespace

OutlineScaledFont::OutlineScaledFont(EngineContext& ctx, const FixedMatrix& matrix,
                                     const FontProgram& program)
    : ScaledFont(ctx, matrix, program) {
  if (IsCacheable()) clip_box_ = GrownFontBox(program, matrix);
}

FixedMatrix OutlineScaledFont::GlyphMatrix(const FontProgram& program, const FixedMatrix& matrix) {
  const FixedMatrix font_matrix = program.FontMatrix();
  if (IsThousandthMatrix(font_matrix)) {
    return {ScaleByThousandth(matrix.a), ScaleByThousandth(matrix.b), ScaleByThousandth(matrix.c),
            ScaleByThousandth(matrix.d), ScaleByThousandth(matrix.tx), ScaleByThousandth(matrix.ty)};
  }
  return ConcatMatrix(font_matrix, matrix);
}

GlyphBitmap* OutlineScaledFont::RenderGlyph(const GlyphKey& key, const GlyphSource& source,
                                            const std::optional<IntRect>& clip) {
  EngineContext& ctx = Context();
  FontProgram& program = *source.program;
  Arena& arena = ctx.CurrentTask().TransientArena();
  // The path and the coverage are transient; a cached bitmap lives on the glyph arena, so
  // everything else can go when it is filled. Bitmaps of fonts that are not cached live on
  // the task's arena until its next rollback.
  std::optional<ArenaCheckpoint> checkpoint;
  if (IsCacheable()) checkpoint.emplace(arena);

  GlyphPathSink* path = arena.New<GlyphPathSink>(arena);
  FixedMatrix residual = kIdentityMatrix;
  program.DrawGlyph(*path, residual, key.glyph, GlyphMatrix(program, Matrix()));

  const OversamplingPair phases = Oversampling();
  const uint32_t x_phase = key.phase & 0xFF;
  const uint32_t y_phase = key.phase >> 8;
  residual.tx = FixedDiv(static_cast<Fixed>(x_phase << 16), phases.x << 16);
  residual.ty = FixedDiv(static_cast<Fixed>(y_phase << 16), phases.y << 16);

  // An empty outline or extent gives empty bounds.
  const IntRect extent_rect = clip ? *clip : clip_box_ ? *clip_box_ : GrownFontBox(program, Matrix());
  const AreaCoverage coverage(ctx, extent_rect, path->Points(), residual, false);
  const IntRect box = coverage.Bounds();
  GlyphBitmap* bitmap = AllocGlyphBitmap(key, box);
  if (RectIsEmpty(box)) return bitmap;

  coverage.WriteBytes(bitmap->Coverage(), static_cast<size_t>(box.x1 - box.x0));
  return bitmap;
}

}  // namespace scryva
