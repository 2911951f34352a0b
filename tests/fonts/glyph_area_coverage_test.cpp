// Every glyph of the URW fonts through the area rasteriser's fast deposits and row kernel and
// through their plain twins: the bitmaps must be the same byte for byte, from 6 to 64 pixels
// per em, at sub-pixel phases, under both fill rules, and with the extent cutting the glyph
// (where the fast deposits give way to the clipping ones).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/glyph_path_sink.h"
#include "fonts/outline_scaled_font.h"
#include "fonts/programs/font_format.h"
#include "fonts/programs/font_program_loader.h"
#include "raster/area_coverage.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/fonts/programs/font_fixture.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

struct Placement {
  int px;
  Fixed x_phase;
  Fixed y_phase;
  // Cuts the extent to the rows below 1/3 em above the baseline.
  bool cut;
};

TEST(GlyphAreaCoverageTest, EveryGlyphAsThePlainDepositsDrawIt) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  const Fixed k = kFixedOne;
  const Placement placements[] = {
      {6, 0, 0, false},          {7, k / 4, 0, false},      {9, k / 2, 0, false},
      {11, 3 * k / 4, 0, false}, {13, 0, 0, false},         {16, k / 4, 0, false},
      {20, 0, 0, false},         {25, k / 2, 0, false},     {32, 0, 0, false},
      {32, 3 * k / 4, k / 3, false}, {40, 0, 0, false},     {50, k / 4, 0, false},
      {64, 0, 0, false},         {64, k / 2, k / 5, false}, {24, 0, 0, true},
  };
  for (const char* name : {"NimbusSans-Regular.otf", "NimbusRoman-Italic.otf"}) {
    const auto data = ReadFontFile(std::string(kUrwOpenTypeDir) + "/" + name);
    if (!data) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    const FontBytes bytes(ctx, *data);
    RunInEngine(ctx, [&] {
      FontProgramHandle program = LoadDetectedFontProgram(ctx, bytes);
      ASSERT_TRUE(program);
      Arena& arena = ctx.CurrentTask().TransientArena();
      for (const Placement& placement : placements) {
        const Fixed em = placement.px * k;
        const FixedMatrix glyph_matrix =
            OutlineScaledFont::GlyphMatrix(*program, FixedMatrix{em, 0, 0, -em, 0, 0});
        const IntRect extent{-100, placement.cut ? -placement.px / 3 : -100, 100, 100};
        int differing = 0;
        int drawn = 0;
        for (uint32_t g = 1; g < program->GlyphCount(); ++g) {
          ArenaCheckpoint checkpoint(arena);
          GlyphPathSink path(arena);
          FixedMatrix residual = kIdentityMatrix;
          program->DrawGlyph(path, residual, g, glyph_matrix);
          residual.tx = placement.x_phase;
          residual.ty = placement.y_phase;
          for (bool even_odd : {false, true}) {
            const AreaCoverage coverage(ctx, extent, path.Points(), residual, even_odd);
            const IntRect box = coverage.Bounds();
            if (RectIsEmpty(box)) continue;
            ++drawn;
            const size_t width = static_cast<size_t>(box.x1 - box.x0);
            const size_t size = width * static_cast<size_t>(box.y1 - box.y0);
            std::vector<uint8_t> fast(size), plain(size);
            coverage.WriteBytes(fast.data(), width, false);
            coverage.WriteBytes(plain.data(), width, true);
            if (fast != plain) {
              ++differing;
              ADD_FAILURE() << name << " " << placement.px << " px glyph " << g
                            << (even_odd ? " even-odd" : " nonzero");
            }
          }
        }
        EXPECT_GT(drawn, 1000) << name << " " << placement.px << " px";
        EXPECT_EQ(differing, 0) << name << " " << placement.px << " px";
      }
    });
  }
}

}  // namespace
}  // namespace scryva::testing
