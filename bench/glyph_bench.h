#pragma once
// What the glyph benchmarks share: reading a font file, and timing one pass over a run of glyphs
// by the engine (a fresh scaled font per run, so no bitmap cache) and by FreeType (unhinted).

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "fonts/glyph_bitmap.h"
#include "runtime/arena.h"
#include "runtime/counted_handle.h"
#include "runtime/engine_context.h"
#include "runtime/fixed_matrix.h"
#include "runtime/task.h"

namespace scryva::bench {

// The file's bytes; empty when it is missing.
inline std::vector<uint8_t> ReadFontFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Best time of rendering glyphs 1 .. count - 1 of `program` through a new ScaledFont (an
// OutlineScaledFont or TrueTypeScaledFont) under `matrix`; adds the bitmap widths to `ink`.
template <class ScaledFont, class Program>
double EngineGlyphSeconds(EngineContext& ctx, int repeats, const FixedMatrix& matrix,
                          Program& program, uint32_t count, int64_t& ink) {
  return BestSeconds(repeats, [&] {
    auto scaled = MakeCounted<ScaledFont>(ctx, ctx, matrix, program);
    Arena& arena = ctx.CurrentTask().TransientArena();
    for (uint32_t g = 1; g < count; ++g) {
      ArenaCheckpoint checkpoint(arena);
      const GlyphBitmap* bitmap = scaled->RenderGlyph({g, 0}, {&program}, std::nullopt);
      ink += bitmap->Width();
    }
  });
}

// Best time of FreeType loading and rendering `glyphs` of `face` unhinted at px pixels per em;
// adds the bitmap widths to `ink`.
inline double FreeTypeGlyphSeconds(int repeats, FT_Face face, int px,
                                   const std::vector<FT_UInt>& glyphs, int64_t& ink) {
  return BestSeconds(repeats, [&] {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    for (FT_UInt g : glyphs) {
      FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
      ink += face->glyph->bitmap.width;
    }
  });
}

// Glyph indices 1 .. count - 1.
inline std::vector<FT_UInt> GlyphsAfterNotdef(uint32_t count) {
  std::vector<FT_UInt> glyphs;
  for (uint32_t g = 1; g < count; ++g) glyphs.push_back(g);
  return glyphs;
}

}  // namespace scryva::bench
