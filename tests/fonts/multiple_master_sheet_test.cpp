// The substitutes beside the fonts they stand in for: "Hamburgefonstiv" drawn by the
// multiple-master fonts at the widths and stems of a sans, a bold serif and a monospaced
// font, and FreeType's rendering of those fonts. Each line must end where the reference's
// does and carry about as much ink. With SCRYVA_MM_SHEET set to a file name, also writes the
// sheet: each substitute line above its reference line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fonts/programs/multiple_master_font_program.h"
#include "fonts/scaled_font.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/fonts/programs/font_fixture.h"
#include "tests/fonts/programs/freetype_reference.h"
#include "tests/support/engine_scope.h"
#include "tests/support/png_image.h"

namespace scryva::testing {
namespace {

struct Standard {
  const char* file;
  uint32_t flags;
  uint16_t stem_v;
  uint16_t x_height;
};

// The dominant vertical stems and x-heights of the three standard fonts the references
// stand for.
constexpr Standard kStandards[] = {
    {"NimbusSans-Regular.otf", 0, 88, 523},
    {"NimbusRoman-Bold.otf", kFontFlagSerif, 139, 461},
    {"NimbusMonoPS-Regular.otf", kFontFlagSerif, 51, 426},
};

constexpr int kPixels = 24;
constexpr char kText[] = "Hamburgefonstiv";

struct Line {
  std::vector<uint8_t> pixels;  // kWidth x kHeight, 0 white .. 255 black
  int right = 0;                // last column with ink
  int64_t ink = 0;
};
constexpr int kWidth = 300;
constexpr int kHeight = 34;
constexpr int kBaseline = 26;

void Paint(Line& line, int ox, int x0, int y0, int w, int h, const uint8_t* coverage, int pitch) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int sx = ox + x0 + x, sy = kBaseline + y0 + y;
      if (sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight) continue;
      const uint8_t c = coverage[y * pitch + x];
      uint8_t& p = line.pixels[static_cast<size_t>(sy * kWidth + sx)];
      p = static_cast<uint8_t>(std::min(255, p + c));
    }
  }
}

void Finish(Line& line) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t c = line.pixels[static_cast<size_t>(y * kWidth + x)];
      line.ink += c;
      if (c > 64) line.right = std::max(line.right, x);
    }
  }
}

class MultipleMasterSheetTest : public ::testing::Test {
 protected:
  TestEngine engine;
  EngineContext& ctx = engine.Context();
};

TEST_F(MultipleMasterSheetTest, SubstitutesMatchLineLengthAndWeight) {
  std::vector<Line> lines;
  for (const Standard& standard : kStandards) {
    const auto data = ReadFontFile(std::string(kUrwOpenTypeDir) + "/" + standard.file);
    if (!data) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    FreeTypeFace face(*data);
    ASSERT_TRUE(face);
    FT_Face f = face.Face();
    std::vector<uint16_t> widths(kMultipleMasterGlyphCount, 0);
    for (uint32_t g = 1; g < kMultipleMasterGlyphCount; ++g) {
      const FT_UInt index = FT_Get_Name_Index(f, StandardGlyphName(g));
      if (index != 0 && FT_Load_Glyph(f, index, FT_LOAD_NO_SCALE) == 0) {
        widths[g] = static_cast<uint16_t>(f->glyph->advance.x * 1000 / f->units_per_EM);
      }
    }
    Line ours{std::vector<uint8_t>(kWidth * kHeight, 0)};
    Line reference{std::vector<uint8_t>(kWidth * kHeight, 0)};
    RunInEngine(ctx, [&] {
      auto program = MakeCounted<MultipleMasterFontProgram>(
          ctx, ctx, SubstitutionRequest{standard.flags, standard.stem_v, 0, standard.x_height}, widths);
      const Fixed em = kPixels * kFixedOne;
      CountedHandle<ScaledFont> scaled = program->LookupScaledFont({em, 0, 0, -em, 0, 0});
      int pen = 4 << 6;
      for (const char* c = kText; *c != 0; ++c) {
        const char name[2] = {*c, 0};
        const FT_UInt index = FT_Get_Name_Index(f, name);
        uint32_t glyph = 0;
        for (uint32_t g = 0; g < kMultipleMasterGlyphCount; ++g) {
          if (std::string(StandardGlyphName(g)) == name) glyph = g;
        }
        ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
        const GlyphBitmap* bitmap = scaled->GetGlyphBitmap({glyph, 0}, {program.Get()});
        Paint(ours, pen >> 6, bitmap->box.x0, bitmap->box.y0, bitmap->Width(), bitmap->Height(),
              bitmap->Coverage(), bitmap->Width());
        ASSERT_EQ(FT_Set_Pixel_Sizes(f, 0, kPixels), 0);
        ASSERT_EQ(FT_Load_Glyph(f, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
        const FT_Bitmap& b = f->glyph->bitmap;
        Paint(reference, pen >> 6, f->glyph->bitmap_left, -f->glyph->bitmap_top, static_cast<int>(b.width),
              static_cast<int>(b.rows), b.buffer, b.pitch);
        pen += static_cast<int>(f->glyph->advance.x);
      }
    });
    Finish(ours);
    Finish(reference);
    std::printf("%s: line ends at %d px (reference %d), ink %.3f of the reference\n", standard.file,
                ours.right, reference.right, static_cast<double>(ours.ink) / static_cast<double>(reference.ink));
    EXPECT_NEAR(ours.right, reference.right, 3) << standard.file;
    // Both lines are exact-area coverage: the monospaced substitute's thin strokes carry 0.72
    // of the reference's ink (the cell-counting coverage that once drew it thickened them to
    // 0.77).
    EXPECT_GT(ours.ink, reference.ink * 7 / 10) << standard.file;
    EXPECT_LT(ours.ink, reference.ink * 4 / 3) << standard.file;
    lines.push_back(std::move(ours));
    lines.push_back(std::move(reference));
  }
  const char* target = std::getenv("SCRYVA_MM_SHEET");
  if (target == nullptr) return;
  GrayImage sheet;
  sheet.width = kWidth;
  sheet.height = kHeight * static_cast<int>(lines.size());
  for (const Line& line : lines) {
    for (uint8_t c : line.pixels) sheet.pixels.push_back(static_cast<uint8_t>(255 - c));
  }
  EXPECT_TRUE(WriteGrayPng(target, sheet));
}

// Every glyph of both fonts at a regular request, 20 to a row, serif above sans: written only
// with SCRYVA_MM_GLYPHS set to a file name.
TEST_F(MultipleMasterSheetTest, WritesEveryGlyph) {
  const char* target = std::getenv("SCRYVA_MM_GLYPHS");
  if (target == nullptr) GTEST_SKIP() << "set SCRYVA_MM_GLYPHS to write the sheet";
  constexpr int kCell = 36, kColumns = 20;
  constexpr int kRows = (kMultipleMasterGlyphCount + kColumns - 1) / kColumns;
  GrayImage sheet;
  sheet.width = kCell * kColumns;
  sheet.height = 2 * kCell * kRows + kCell / 2;
  sheet.pixels.assign(static_cast<size_t>(sheet.width * sheet.height), 255);
  RunInEngine(ctx, [&] {
    int top = 0;
    for (uint32_t flags : {kFontFlagSerif, 0u}) {
      const MultipleMasterMetrics& metrics =
          MultipleMasterFontMetrics(flags != 0 ? MultipleMasterFamily::kSerif : MultipleMasterFamily::kSans);
      std::vector<uint16_t> widths(kMultipleMasterGlyphCount);
      for (uint32_t g = 0; g < kMultipleMasterGlyphCount; ++g) {
        widths[g] = static_cast<uint16_t>(std::max<int>(1, metrics.advance_widths[g][2] * 9 / 10));
      }
      auto program = MakeCounted<MultipleMasterFontProgram>(ctx, ctx, SubstitutionRequest{flags}, widths);
      const Fixed em = 24 * kFixedOne;
      CountedHandle<ScaledFont> scaled = program->LookupScaledFont({em, 0, 0, -em, 0, 0});
      for (uint32_t g = 0; g < kMultipleMasterGlyphCount; ++g) {
        ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
        const GlyphBitmap* bitmap = scaled->GetGlyphBitmap({g, 0}, {program.Get()});
        const int ox = static_cast<int>(g % kColumns) * kCell + 4;
        const int oy = top + static_cast<int>(g / kColumns) * kCell + 28;
        for (int y = 0; y < bitmap->Height(); ++y) {
          for (int x = 0; x < bitmap->Width(); ++x) {
            const int sx = ox + bitmap->box.x0 + x, sy = oy + bitmap->box.y0 + y;
            if (sx < 0 || sy < 0 || sx >= sheet.width || sy >= sheet.height) continue;
            uint8_t& p = sheet.pixels[static_cast<size_t>(sy * sheet.width + sx)];
            p = static_cast<uint8_t>(std::min<int>(p, 255 - bitmap->Coverage()[y * bitmap->Width() + x]));
          }
        }
      }
      top += kCell * kRows + kCell / 2;
    }
  });
  EXPECT_TRUE(WriteGrayPng(target, sheet));
}

}  // namespace
}  // namespace scryva::testing
