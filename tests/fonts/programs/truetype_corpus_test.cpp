// Every glyph of every TrueType font in SCRYVA_TRUETYPE_DIR (the corpus fonts that
// tools/check_truetype_corpus.py extracts) loads at two matrices, or fails with malformed data
// only. Skipped without the directory.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fonts/programs/font_format.h"
#include "fonts/programs/truetype_font_program.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/fonts/programs/truetype_fixture.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

TEST(TrueTypeCorpusTest, EveryGlyphOfEveryFontLoads) {
  const char* dir = std::getenv("SCRYVA_TRUETYPE_DIR");
  if (dir == nullptr) GTEST_SKIP() << "set SCRYVA_TRUETYPE_DIR to a directory of TrueType fonts";
  int fonts = 0, refused = 0, glyphs = 0, drawn = 0, glyph_errors = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const auto data = ReadFontFile(entry.path().string());
    if (!data) continue;
    TestEngine engine;
    EngineContext& ctx = engine.Context();
    const FontBytes bytes(ctx, *data);
    RunInEngine(ctx, [&] {
      // Some FontFile2 streams hold CFF outlines: they are the CFF program's.
      if (DetectFontFormat(ctx, bytes.Source()) != kFontFormatTrueType) return;
      CountedHandle<TrueTypeFontProgram> program;
      const auto error = CaptureError(ctx, [&] { program = MakeTrueTypeProgram(ctx, bytes); });
      ++fonts;
      if (error) {
        EXPECT_TRUE(error->IsRuntime(kMalformed)) << entry.path();
        ++refused;
        return;
      }
      Arena& arena = ctx.CurrentTask().TransientArena();
      for (uint32_t g = 0; g < program->GlyphCount(); ++g) {
        for (const FixedMatrix& m : {FixedMatrix{12 << 16, 0, 0, -12 << 16, 0, 0},
                                     FixedMatrix{150 << 16, 20 << 16, -20 << 16, 150 << 16, 0, 0}}) {
          ArenaCheckpoint checkpoint(arena);
          ++glyphs;
          const auto load = CaptureError(ctx, [&] {
            const LoadedGlyph glyph = LoadDeviceGlyph(*program, g, m);
            drawn += !glyph.points.empty();
          });
          if (load) {
            EXPECT_TRUE(load->IsRuntime(kMalformed)) << entry.path() << " glyph " << g;
            ++glyph_errors;
          }
        }
      }
    });
  }
  std::printf("%d fonts, %d refused; %d glyph loads, %d drew an outline, %d malformed\n", fonts, refused,
              glyphs, drawn, glyph_errors);
}

}  // namespace
}  // namespace scryva::testing
