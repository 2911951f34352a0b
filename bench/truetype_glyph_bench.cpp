// Loads and renders every glyph of DejaVuSans.ttf and DejaVuSerif.ttf unhinted at 12 and 24 px
// per em without the bitmap cache (a fresh scaled font per run, RenderGlyph directly), and
// FreeType's unhinted loading and rendering of the same glyphs in the same run; prints glyphs
// per second of each and their ratio (engine / FreeType: above 1 means the engine is faster),
// and the engine's rate for the outlines alone (loading and emitting, no coverage).

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "bench/glyph_bench.h"
#include "fonts/glyph_path_sink.h"
#include "fonts/programs/truetype_font_program.h"
#include "fonts/programs/truetype_glyph_loader.h"
#include "fonts/truetype_scaled_font.h"
#include "pdf/io/memory_data_source.h"
#include "platform/services.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr char kFontDir[] = "/usr/share/fonts/truetype/dejavu/";
constexpr int kRepeats = 5;

}  // namespace

int main() {
  platform::SystemServices services;
  auto ctx_owner = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_owner;
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return 1;
  int status = 0;
  for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif.ttf"}) {
    const std::vector<uint8_t> bytes = bench::ReadFontFile(std::string(kFontDir) + name);
    if (bytes.empty()) {
      std::printf("%s: not installed (fonts-dejavu-core)\n", name);
      status = 1;
      continue;
    }
    FT_Face face;
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) return 1;
    const auto error = TryRun(ctx, [&] {
      const DataSourceHandle source = MakeCounted<MemoryDataSource>(ctx, ctx, bytes.data(), bytes.size());
      auto program = MakeCounted<TrueTypeFontProgram>(ctx, ctx, source);
      const uint32_t glyphs = program->GlyphCount();
      const std::vector<FT_UInt> reference_glyphs = bench::GlyphsAfterNotdef(glyphs);
      for (int px : {12, 24}) {
        const Fixed em = px * kFixedOne;
        const FixedMatrix matrix{em, 0, 0, -em, 0, 0};
        int64_t ink = 0;
        const double ours =
            bench::EngineGlyphSeconds<TrueTypeScaledFont>(ctx, kRepeats, matrix, *program, glyphs, ink);
        const double outlines = bench::BestSeconds(kRepeats, [&] {
          Arena& arena = ctx.CurrentTask().TransientArena();
          for (uint32_t g = 1; g < glyphs; ++g) {
            ArenaCheckpoint checkpoint(arena);
            GlyphPathSink path(arena);
            FixedMatrix out;
            LoadTrueTypeGlyph(*program, path, out, g, matrix);
            ink += static_cast<int64_t>(path.Points().size());
          }
        });
        const double reference = bench::FreeTypeGlyphSeconds(kRepeats, face, px, reference_glyphs, ink);
        bench::KeepAlive(ink);
        const double count = glyphs - 1;
        std::printf("%-16s %2d px: engine %8.0f glyphs/s (outlines alone %8.0f), FreeType %8.0f glyphs/s, ratio %.2f\n",
                    name, px, count / ours, count / outlines, count / reference, reference / ours);
      }
    });
    FT_Done_Face(face);
    if (error) {
      std::printf("%s: error %s %d\n", name, error->domain, error->code);
      status = 1;
    }
  }
  FT_Done_FreeType(library);
  return status;
}
