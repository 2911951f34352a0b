// Every glyph of the URW fonts through the fast row walk of the glyph grid and through the
// plain one, grid row by grid row: the coverage bytes must be the same, at small and large
// sizes, sub-pixel offsets, under a turned and sheared matrix, and under both fill rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/glyph_path_sink.h"
#include "fonts/outline_scaled_font.h"
#include "fonts/programs/font_format.h"
#include "fonts/programs/font_program_loader.h"
#include "raster/coverage_source.h"
#include "raster/paint_extent.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/fonts/programs/font_fixture.h"
#include "tests/support/coverage_raster.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

struct Placement {
  const char* name;
  FixedMatrix matrix;
};

TEST(GlyphCoverageWalkTest, EveryGlyphAsThePlainWalkDrawsIt) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  const Fixed k = kFixedOne;
  const Placement placements[] = {
      {"7 px", {7 * k, 0, 0, -7 * k, 0, 0}},
      {"10 px, offset", {10 * k, 0, 0, -10 * k, k / 3, k / 7}},
      {"16 px", {16 * k, 0, 0, -16 * k, 0, 0}},
      {"32 px, offset", {32 * k, 0, 0, -32 * k, 3 * k / 4, k / 2}},
      {"90 px", {90 * k, 0, 0, -90 * k, 0, 0}},
      {"24 px turned", {20 * k, 9 * k, 5 * k, -22 * k, k / 5, 0}},
  };
  for (const char* name : {"NimbusSans-Regular.otf", "NimbusRoman-Regular.otf"}) {
    const auto data = ReadFontFile(std::string(kUrwOpenTypeDir) + "/" + name);
    if (!data) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    const FontBytes bytes(ctx, *data);
    RunInEngine(ctx, [&] {
      FontProgramHandle program = LoadDetectedFontProgram(ctx, bytes);
      ASSERT_TRUE(program);
      Arena& arena = ctx.CurrentTask().TransientArena();
      for (const Placement& placement : placements) {
        const FixedMatrix glyph_matrix = OutlineScaledFont::GlyphMatrix(*program, placement.matrix);
        int differing = 0;
        int drawn = 0;
        for (uint32_t g = 1; g < program->GlyphCount(); ++g) {
          for (bool even_odd : {false, true}) {
            ArenaCheckpoint checkpoint(arena);
            GlyphPathSink path(arena);
            FixedMatrix residual = kIdentityMatrix;
            program->DrawGlyph(path, residual, g, glyph_matrix);
            if (path.Points().empty()) continue;
            const PaintExtent extent = MakePaintExtent({-300, -300, 300, 300});
            CoverageSource* plain =
                CreateGlyphCoverage(ctx, extent, path.Points(), residual, nullptr, even_odd);
            plain->UsePlainRows();
            CoverageSource* fast =
                CreateGlyphCoverage(ctx, extent, path.Points(), residual, nullptr, even_odd);
            ASSERT_EQ(fast->bounds, plain->bounds) << name << " glyph " << g;
            const IntRect box = plain->bounds;
            if (RectIsEmpty(box)) continue;
            ++drawn;
            const std::vector<uint8_t> expected = DrainCoverage(*plain, box);
            std::vector<uint8_t> rows(expected.size());
            const size_t width = static_cast<size_t>(box.x1 - box.x0);
            for (int32_t y = box.y0; y < box.y1; ++y) {
              fast->ReadRow(y, box.x0, box.x1, rows.data() + (y - box.y0) * width);
            }
            if (rows != expected) {
              ++differing;
              ADD_FAILURE() << name << " " << placement.name << " glyph " << g
                            << (even_odd ? " even-odd" : " nonzero");
            }
          }
        }
        EXPECT_GT(drawn, 500) << name << " " << placement.name;
        EXPECT_EQ(differing, 0) << name << " " << placement.name;
      }
    });
  }
}

}  // namespace
}  // namespace scryva::testing
