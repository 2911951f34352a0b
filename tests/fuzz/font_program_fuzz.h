#pragma once
// What the font program fuzz targets share: a trap on a broken promise, a sink that counts
// outline points, and drawing the first glyphs of a program at a few matrices.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "fonts/programs/glyph_outline_sink.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/fixed_matrix.h"
#include "runtime/try_frame.h"

namespace scryva::fuzz {

inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Counts points; their coordinates are not looked at.
class CountingSink final : public GlyphOutlineSink {
 public:
  void AddPoint(Fixed, Fixed, OutlinePointKind kind) override {
    Check(kind <= kOutlineClose);
    ++points;
  }
  size_t points = 0;
};

// Draws glyphs 0 .. min(GlyphCount, max_glyphs) - 1 at each matrix; a failure must be one
// that `acceptable` allows.
template <class Program>
void DrawGlyphs(EngineContext& ctx, Arena& arena, Program& program,
                std::initializer_list<FixedMatrix> matrices, uint32_t max_glyphs,
                bool (*acceptable)(const ErrorRecord&)) {
  const uint32_t glyphs = std::min(program.GlyphCount(), max_glyphs);
  for (uint32_t g = 0; g < glyphs; ++g) {
    for (const FixedMatrix& m : matrices) {
      const auto drawn = TryRun(ctx, [&] {
        ArenaCheckpoint checkpoint(arena);
        CountingSink sink;
        FixedMatrix residual;
        program.DrawGlyph(sink, residual, g, m);
      });
      if (drawn) Check(acceptable(*drawn));
    }
  }
}

}  // namespace scryva::fuzz
