// Draws the 230 glyphs of both built-in multiple-master fonts, fitted to the widths (and
// stems) of NimbusSans-Regular and NimbusRoman-Regular, at 12 and 24 px without the bitmap
// cache (and the outlines alone), and FreeType's unhinted rendering of the same glyphs of those two fonts in the same
// run; prints glyphs per second of each and their ratio (engine / FreeType: above 1 means the
// substitute draws faster than the reference draws the real font).

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "bench/glyph_bench.h"
#include "fonts/glyph_path_sink.h"
#include "fonts/outline_scaled_font.h"
#include "fonts/programs/multiple_master_font_program.h"
#include "platform/services.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr char kFontDir[] = "/usr/share/fonts/opentype/urw-base35/";
constexpr int kRepeats = 5;

struct Target {
  const char* file;
  uint32_t flags;
  uint16_t stem_v;  // the standard font's dominant vertical stem
};

}  // namespace

int main() {
  platform::SystemServices services;
  auto ctx_owner = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_owner;
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return 1;
  int status = 0;
  for (const Target& target : {Target{"NimbusSans-Regular.otf", 0, 88},
                               Target{"NimbusRoman-Regular.otf", kFontFlagSerif, 84}}) {
    const std::vector<uint8_t> bytes = bench::ReadFontFile(std::string(kFontDir) + target.file);
    if (bytes.empty()) {
      std::printf("%s: not installed (fonts-urw-base35)\n", target.file);
      status = 1;
      continue;
    }
    FT_Face face;
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) return 1;
    // The reference font's glyph and advance (1/1000 em) for each built-in glyph.
    std::vector<uint16_t> widths(kMultipleMasterGlyphCount, 0);
    std::vector<FT_UInt> reference_glyphs;
    for (uint32_t g = 1; g < kMultipleMasterGlyphCount; ++g) {
      const FT_UInt index = FT_Get_Name_Index(face, StandardGlyphName(g));
      if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0) continue;
      widths[g] = static_cast<uint16_t>(face->glyph->advance.x * 1000 / face->units_per_EM);
      reference_glyphs.push_back(index);
    }
    const auto error = TryRun(ctx, [&] {
      auto program = MakeCounted<MultipleMasterFontProgram>(
          ctx, ctx, SubstitutionRequest{target.flags, target.stem_v}, widths);
      for (int px : {12, 24}) {
        const Fixed em = px * kFixedOne;
        const FixedMatrix matrix{em, 0, 0, -em, 0, 0};
        int64_t ink = 0;
        const double ours =
            bench::EngineGlyphSeconds<OutlineScaledFont>(ctx, kRepeats, matrix, *program, kMultipleMasterGlyphCount, ink);
        // The outlines alone: the fit, the blended charstrings and the stem hints.
        const FixedMatrix glyph_matrix = OutlineScaledFont::GlyphMatrix(*program, matrix);
        const double outlines = bench::BestSeconds(kRepeats, [&] {
          Arena& arena = ctx.CurrentTask().TransientArena();
          for (uint32_t g = 1; g < kMultipleMasterGlyphCount; ++g) {
            ArenaCheckpoint checkpoint(arena);
            GlyphPathSink path(arena);
            FixedMatrix residual;
            program->DrawGlyph(path, residual, g, glyph_matrix);
            ink += static_cast<int64_t>(path.Points().size());
          }
        });
        const double reference = bench::FreeTypeGlyphSeconds(kRepeats, face, px, reference_glyphs, ink);
        bench::KeepAlive(ink);
        const double ours_count = kMultipleMasterGlyphCount - 1;
        const double reference_count = static_cast<double>(reference_glyphs.size());
        std::printf("%-24s %2d px: substitute %8.0f glyphs/s (outlines alone %8.0f), FreeType %8.0f glyphs/s "
                    "(%zu glyphs), ratio %.2f\n",
                    target.file, px, ours_count / ours, ours_count / outlines, reference_count / reference,
                    reference_glyphs.size(), (ours_count / ours) / (reference_count / reference));
      }
    });
    FT_Done_Face(face);
    if (error) {
      std::printf("%s: error %s %d\n", target.file, error->domain, error->code);
      status = 1;
    }
  }
  FT_Done_FreeType(library);
  return status;
}
