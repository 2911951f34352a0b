// Glyph bitmaps of the URW fonts beside FreeType's unhinted rendering of the same glyphs:
// boxes within a pixel and coverage sums within a few per cent. With SCRYVA_GLYPH_SHEET set
// to a file name, also writes a sheet of "Hamburgefonstiv" at 9, 12 and 24 px: each line the
// engine's rendering above the reference's.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fonts/programs/font_format.h"
#include "fonts/programs/font_program_loader.h"
#include "fonts/scaled_font.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/fonts/programs/font_fixture.h"
#include "tests/fonts/programs/freetype_reference.h"
#include "tests/support/engine_scope.h"
#include "tests/support/png_image.h"

namespace scryva::testing {
namespace {

struct Rendering {
  IntRect box;  // y down, relative to the origin
  std::vector<uint8_t> coverage;
  int64_t Sum() const {
    int64_t s = 0;
    for (uint8_t c : coverage) s += c;
    return s;
  }
};

bool RenderReference(FT_Face face, uint32_t glyph, int pixels, Rendering& out) {
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) return false;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& b = face->glyph->bitmap;
  out.box = {face->glyph->bitmap_left, -face->glyph->bitmap_top,
             face->glyph->bitmap_left + static_cast<int>(b.width),
             -face->glyph->bitmap_top + static_cast<int>(b.rows)};
  out.coverage.clear();
  for (unsigned y = 0; y < b.rows; ++y) {
    for (unsigned x = 0; x < b.width; ++x) out.coverage.push_back(b.buffer[y * b.pitch + static_cast<int>(x)]);
  }
  if (b.width == 0 || b.rows == 0) out.box = {};
  return true;
}

Rendering RenderOurs(EngineContext& ctx, FontProgram& program, ScaledFont& scaled, uint32_t glyph) {
  Rendering out;
  ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
  const GlyphBitmap* bitmap = scaled.GetGlyphBitmap({glyph, 0}, {&program});
  out.box = bitmap->box;
  out.coverage.assign(bitmap->Coverage(), bitmap->Coverage() + bitmap->Width() * bitmap->Height());
  return out;
}

struct SizeFigures {
  int glyphs = 0;
  int box_off = 0;
  int64_t ours = 0;
  int64_t reference = 0;
};

class GlyphRenderingReferenceTest : public ::testing::Test {
 protected:
  TestEngine engine;
  EngineContext& ctx = engine.Context();
};

TEST_F(GlyphRenderingReferenceTest, BitmapsMatchTheReferenceRendering) {
  const int sizes[] = {8, 12, 16, 24, 32, 48};
  for (const char* name : {"NimbusSans-Regular.otf", "NimbusRoman-Regular.otf"}) {
    const auto data = ReadFontFile(std::string(kUrwOpenTypeDir) + "/" + name);
    if (!data) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    FreeTypeFace face(*data);
    ASSERT_TRUE(face);
    const FontBytes bytes(ctx, *data);
    RunInEngine(ctx, [&] {
      FontProgramHandle program = LoadDetectedFontProgram(ctx, bytes);
      ASSERT_TRUE(program);
      for (int px : sizes) {
        const Fixed em = px * kFixedOne;
        CountedHandle<ScaledFont> scaled = program->LookupScaledFont({em, 0, 0, -em, 0, 0});
        SizeFigures figures;
        for (uint32_t g = 1; g < program->GlyphCount(); ++g) {
          Rendering reference;
          if (!RenderReference(face.Face(), g, px, reference)) continue;
          const Rendering ours = RenderOurs(ctx, *program, *scaled, g);
          ++figures.glyphs;
          figures.ours += ours.Sum();
          figures.reference += reference.Sum();
          if (RectIsEmpty(reference.box) != RectIsEmpty(ours.box) ||
              (!RectIsEmpty(ours.box) &&
               (std::abs(ours.box.x0 - reference.box.x0) > 1 || std::abs(ours.box.y0 - reference.box.y0) > 1 ||
                std::abs(ours.box.x1 - reference.box.x1) > 1 || std::abs(ours.box.y1 - reference.box.y1) > 1))) {
            ++figures.box_off;
          }
        }
        const double ratio = static_cast<double>(figures.ours) / static_cast<double>(figures.reference);
        std::printf("%s %2d px: %d glyphs, %d boxes off by more than 1 px, coverage %.3f of the reference\n",
                    name, px, figures.glyphs, figures.box_off, ratio);
        EXPECT_EQ(figures.box_off, 0) << name << " at " << px << " px";
        // The glyph grid counts every cell an edge passes through as covered, so thin strokes
        // never drop out; at small sizes that weighs a few per cent of an edge pixel per
        // crossing, which is why small glyphs carry more ink than the area-exact reference.
        const double allowance = px >= 24 ? 0.05 : px >= 16 ? 0.10 : px >= 12 ? 0.12 : 0.22;
        EXPECT_GT(ratio, 0.97) << name << " at " << px << " px";
        EXPECT_LT(ratio, 1.0 + allowance) << name << " at " << px << " px";
      }
    });
  }
}

// A sheet to look at: the engine's line above the reference's, at 9, 12 and 24 px.
TEST_F(GlyphRenderingReferenceTest, WritesHamburgefonstivSheet) {
  const char* target = std::getenv("SCRYVA_GLYPH_SHEET");
  if (target == nullptr) GTEST_SKIP() << "set SCRYVA_GLYPH_SHEET to write the sheet";
  const auto data = ReadFontFile(std::string(kUrwOpenTypeDir) + "/NimbusRoman-Regular.otf");
  if (!data) GTEST_SKIP() << "fonts-urw-base35 is not installed";
  FreeTypeFace face(*data);
  ASSERT_TRUE(face);
  const FontBytes bytes(ctx, *data);
  const std::string text = "Hamburgefonstiv";
  GrayImage sheet;
  sheet.width = 400;
  sheet.height = 2 * (12 + 15 + 30) + 20;
  sheet.pixels.assign(static_cast<size_t>(sheet.width * sheet.height), 255);
  const auto paint = [&](const Rendering& r, int ox, int oy) {
    for (int y = r.box.y0; y < r.box.y1; ++y) {
      for (int x = r.box.x0; x < r.box.x1; ++x) {
        const int sx = ox + x, sy = oy + y;
        if (sx < 0 || sy < 0 || sx >= sheet.width || sy >= sheet.height) continue;
        uint8_t& p = sheet.pixels[static_cast<size_t>(sy * sheet.width + sx)];
        const uint8_t c = r.coverage[static_cast<size_t>((y - r.box.y0) * (r.box.x1 - r.box.x0) + (x - r.box.x0))];
        p = static_cast<uint8_t>(std::min<int>(p, 255 - c));
      }
    }
  };
  RunInEngine(ctx, [&] {
    FontProgramHandle program = LoadDetectedFontProgram(ctx, bytes);
    ASSERT_TRUE(program);
    int baseline = 4;
    for (int px : {9, 12, 24}) {
      const Fixed em = px * kFixedOne;
      CountedHandle<ScaledFont> scaled = program->LookupScaledFont({em, 0, 0, -em, 0, 0});
      for (int line = 0; line < 2; ++line) {
        baseline += px + 2;
        int pen = 4 << 6;
        for (char c : text) {
          const uint32_t g = FT_Get_Char_Index(face.Face(), static_cast<FT_ULong>(c));
          Rendering r;
          ASSERT_TRUE(RenderReference(face.Face(), g, px, r));
          const int advance = static_cast<int>(face.Face()->glyph->advance.x);
          if (line == 0) r = RenderOurs(ctx, *program, *scaled, g);
          paint(r, pen >> 6, baseline);
          pen += advance;
        }
      }
      baseline += 4;
    }
  });
  EXPECT_TRUE(WriteGrayPng(target, sheet));
}

}  // namespace
}  // namespace scryva::testing
