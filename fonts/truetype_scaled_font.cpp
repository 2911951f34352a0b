#include "fonts/truetype_scaled_font.h"

#include "fonts/glyph_path_sink.h"
#include "fonts/programs/truetype_font_program.h"
#include "fonts/programs/truetype_glyph_loader.h"
#include "raster/area_coverage.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

TrueTypeScaledFont::TrueTypeScaledFont(EngineContext& ctx, const FixedMatrix& matrix,
                                       const FontProgram& program)
    : ScaledFont(ctx, matrix, program) {}

GlyphBitmap* TrueTypeScaledFont::RenderGlyph(const GlyphKey& key, const GlyphSource& source,
                                             const std::optional<IntRect>& clip) {
  EngineContext& ctx = Context();
  auto& program = static_cast<TrueTypeFontProgram&>(*source.program);
  Arena& arena = ctx.CurrentTask().TransientArena();
  // As for the outline fonts: everything but a cached bitmap goes when it is filled.
  std::optional<ArenaCheckpoint> checkpoint;
  if (IsCacheable()) checkpoint.emplace(arena);

  GlyphPathSink* path = arena.New<GlyphPathSink>(arena);
  FixedMatrix residual = kIdentityMatrix;
  LoadTrueTypeGlyph(program, *path, residual, key.glyph, Matrix());

  const OversamplingPair phases = Oversampling();
  residual.tx = FixedDiv(static_cast<Fixed>((key.phase & 0xFF) << 16), phases.x << 16);
  residual.ty = FixedDiv(static_cast<Fixed>((key.phase >> 8) << 16), phases.y << 16);

  // An empty outline or extent gives empty bounds.
  const IntRect extent_rect = clip ? *clip : kTrueTypeGlyphClip;
  const AreaCoverage coverage(ctx, extent_rect, path->Points(), residual, false);
  const IntRect box = coverage.Bounds();
  GlyphBitmap* bitmap = AllocGlyphBitmap(key, box);
  if (RectIsEmpty(box)) return bitmap;

  coverage.WriteBytes(bitmap->Coverage(), static_cast<size_t>(box.x1 - box.x0));
  return bitmap;
}

}  // namespace scryva
