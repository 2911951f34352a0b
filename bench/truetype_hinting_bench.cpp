// Loads every glyph outline of DejaVuSans.ttf and DejaVuSerif.ttf hinted for 9, 12 and 16 px
// devices (the bytecode runs at four times those pixels per em), and FreeType's classic
// TrueType interpreter (version 35, no autohinter) at the same pixels per em in the same run;
// prints glyphs per second of each, the engine's unhinted rate, and the ratios (above 1 means
// the engine is faster).

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include <freetype/ftdriver.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "bench/glyph_bench.h"
#include "fonts/glyph_path_sink.h"
#include "fonts/programs/truetype_font_program.h"
#include "fonts/programs/truetype_glyph_loader.h"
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

// Best time of loading glyphs 1 .. count - 1 of `program` under `matrix` (outlines only).
double EngineOutlineSeconds(EngineContext& ctx, TrueTypeFontProgram& program, const FixedMatrix& matrix,
                            int64_t& points) {
  return bench::BestSeconds(kRepeats, [&] {
    Arena& arena = ctx.CurrentTask().TransientArena();
    for (uint32_t g = 1; g < program.GlyphCount(); ++g) {
      ArenaCheckpoint checkpoint(arena);
      GlyphPathSink path(arena);
      FixedMatrix out;
      LoadTrueTypeGlyph(program, path, out, g, matrix);
      points += static_cast<int64_t>(path.Points().size());
    }
  });
}

}  // namespace

int main() {
  platform::SystemServices services;
  auto ctx_owner = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_owner;
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return 1;
  FT_UInt version = 35;
  if (FT_Property_Set(library, "truetype", "interpreter-version", &version) != 0) return 1;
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
      auto hinted = MakeCounted<TrueTypeFontProgram>(ctx, ctx, source);
      auto unhinted = MakeCounted<TrueTypeFontProgram>(ctx, ctx, source);
      unhinted->SetHintingEnabled(false);
      const uint32_t glyphs = hinted->GlyphCount();
      for (int px : {9, 12, 16}) {
        const Fixed em = px * kFixedOne;
        const FixedMatrix matrix{em, 0, 0, -em, 0, 0};
        int64_t points = 0;
        const double ours = EngineOutlineSeconds(ctx, *hinted, matrix, points);
        const double plain = EngineOutlineSeconds(ctx, *unhinted, matrix, points);
        const double reference = bench::BestSeconds(kRepeats, [&] {
          FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(4 * px));
          for (uint32_t g = 1; g < glyphs; ++g) {
            FT_Load_Glyph(face, g, FT_LOAD_NO_AUTOHINT | FT_LOAD_NO_BITMAP);
            points += face->glyph->outline.n_points;
          }
        });
        bench::KeepAlive(points);
        const double count = glyphs - 1;
        std::printf("%-16s %2d px (%d ppem): engine hinted %8.0f glyphs/s, unhinted %8.0f glyphs/s, "
                    "FreeType hinted %8.0f glyphs/s; hinted ratio %.2f, hinting costs %.2fx the unhinted load\n",
                    name, px, 4 * px, count / ours, count / plain, count / reference, reference / ours, ours / plain);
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
