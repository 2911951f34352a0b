// Hinted TrueType outlines beside FreeType's TrueType interpreter in its classic (version 35)
// mode, as a black-box reference: the DejaVu fonts at the pixels per em the hinting grid has
// for 8 to 16 pixel devices (four times the device size). Prints the share of glyphs whose
// 26.6 points are identical. SCRYVA_HINTING_SWEEP=1 compares every glyph at every size
// (a sample otherwise); SCRYVA_HINTING_SHEET=<file.png> writes DejaVuSans hinted and
// unhinted at 9 to 16 pixels, side by side.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <freetype/ftdriver.h>
#include FT_MODULE_H

#include "fonts/programs/truetype_font_program.h"
#include "fonts/programs/truetype_glyph_loader.h"
#include "fonts/programs/truetype_hinting.h"
#include "fonts/scaled_font.h"
#include "pdf/io/data_source_stream.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/fonts/programs/freetype_reference.h"
#include "tests/fonts/programs/truetype_fixture.h"
#include "tests/support/engine_scope.h"
#include "tests/support/png_image.h"

namespace scryva::testing {
namespace {

constexpr char kDejaVuDir[] = "/usr/share/fonts/truetype/dejavu";
const char* const kDejaVuCore[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                   "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"};

class TrueTypeHintingReferenceTest : public ::testing::Test {
 protected:
  TestEngine engine;
  EngineContext& ctx = engine.Context();
};

// FreeType's hinted points of `glyph` at `ppem`, y up, in 26.6.
bool ReferenceHintedPoints(FT_Face face, uint32_t glyph, std::vector<FT_Vector>& points) {
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_AUTOHINT | FT_LOAD_NO_BITMAP) != 0) return false;
  const FT_Outline& o = face->glyph->outline;
  points.assign(o.points, o.points + o.n_points);
  return true;
}

enum Outcome { kIdentical, kShifted, kDiffer, kCountDiffers, kUnhinted };

struct Tally {
  int counts[5] = {};
  int Total() const { return counts[0] + counts[1] + counts[2] + counts[3] + counts[4]; }
};

struct Where {
  std::string font;
  uint32_t glyph = 0;
  int ppem = 0;
};

TEST_F(TrueTypeHintingReferenceTest, HintedPointsBesideTheClassicInterpreter) {
  const bool sweep = std::getenv("SCRYVA_HINTING_SWEEP") != nullptr;
  Tally all;
  int64_t largest = 0;
  Where largest_at;
  for (const char* name : kDejaVuCore) {
    const auto data = ReadFontFile(std::string(kDejaVuDir) + "/" + name);
    if (!data) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    FreeTypeFace face(*data);
    ASSERT_TRUE(face);
    FT_UInt version = 35;
    FT_Library library = face.Face()->glyph->library;
    ASSERT_EQ(FT_Property_Set(library, "truetype", "interpreter-version", &version), 0);
    const FontBytes bytes(ctx, *data);
    RunInEngine(ctx, [&] {
      auto program = MakeTrueTypeProgram(ctx, bytes);
      DataSourceStream stream(program->FontData(), 0);
      Tally font;
      std::map<int, int> shifts;
      int shown = 0;
      const uint32_t step = std::getenv("TT_GLYPH") ? 100000 : sweep ? 1 : 13;
      for (int pixels = 8; pixels <= 16; pixels += sweep ? 1 : 4) {
        const int ppem = 4 * pixels;
        ASSERT_EQ(FT_Set_Pixel_Sizes(face.Face(), static_cast<FT_UInt>(ppem), static_cast<FT_UInt>(ppem)), 0);
        const Fixed h = ppem * kFixedOne;
        const TrueTypeSize& size = program->SizeFor(FixedMatrix{h, 0, 0, h, 0, 0});
        for (uint32_t g = std::getenv("TT_GLYPH") ? std::atoi(std::getenv("TT_GLYPH")) : 1; g < program->GlyphCount(); g += step) {
          std::vector<FT_Vector> want;
          ASSERT_TRUE(ReferenceHintedPoints(face.Face(), g, want)) << g;
          ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
          GlyphZone& zone = program->LoadZone();
          Outcome outcome;
          if (LoadGlyphOutline(*program, stream, g, true, zone, size) != kGlyphLoaded) {
            outcome = kUnhinted;
          } else if (zone.point_count != want.size()) {
            outcome = kCountDiffers;
          } else {
            // The loader keeps the file's x origin (moved by whole pixels); the reference puts
            // the side-bearing point at 0. Compare after the most common whole-pixel shift.
            std::map<int64_t, int> votes;
            for (uint32_t i = 0; i < zone.point_count; ++i) ++votes[want[i].x - zone.current_x[i]];
            int64_t shift = 0;
            int best = -1;
            for (const auto& [s, n] : votes) {
              if (n > best) best = n, shift = s;
            }
            bool same = true;
            for (uint32_t i = 0; i < zone.point_count; ++i) {
              // The size matrix flips y after hinting.
              const int64_t dx = std::abs(want[i].x - zone.current_x[i] - shift);
              const int64_t dy = std::abs(want[i].y + zone.current_y[i]);
              same = same && dx == 0 && dy == 0;
              if (std::max(dx, dy) > largest) largest = std::max(dx, dy), largest_at = {name, g, ppem};
            }
            outcome = !same ? kDiffer : shift == 0 ? kIdentical : kShifted;
            if (std::getenv("SCRYVA_HINTING_SHOW") != nullptr && (std::getenv("SCRYVA_HINTING_SHOW")[0] == 's' ? same && shift % 64 != 0 : std::getenv("SCRYVA_HINTING_SHOW")[0] == 'g' ? g == 5552u : !same) && shown++ < 6) {
              std::printf("%s glyph %u at %d ppem, shift %lld:\n", name, g, ppem, static_cast<long long>(shift));
              for (uint32_t i = 0; i < zone.point_count; ++i) {
                std::printf("  %2u ours %5d %5d  ref %5ld %5ld%s\n", i, zone.current_x[i] + static_cast<int32_t>(shift),
                            -zone.current_y[i], want[i].x, want[i].y,
                            want[i].x - zone.current_x[i] != shift || want[i].y != -int64_t{zone.current_y[i]} ? "  <" : "");
              }
            }
            if (same) ++shifts[static_cast<int>(shift % 64)];
          }
          ++font.counts[outcome];
          ++all.counts[outcome];
        }
      }
      const TrueTypeHintingReport& report = program->Hinting()->Report();
      std::printf("%-24s %5d loads: %5.1f%% identical points (%d of them after a whole-pixel x shift), "
                  "%d differ, %d point counts differ, %d unhinted; glyph program failures %u (last code 0x%X), "
                  "font program 0x%X, CVT program 0x%X\n",
                  name, font.Total(), 100.0 * (font.counts[kIdentical] + font.counts[kShifted]) / font.Total(),
                  font.counts[kShifted], font.counts[kDiffer], font.counts[kCountDiffers], font.counts[kUnhinted],
                  report.glyph_failures, report.last_glyph_code, report.font_program_code, report.cvt_program_code);
      // A glyph whose xMin differs from its side bearing: the reference places it by its
      // unrounded side-bearing point, the loader by the file's origin.
      for (const auto& [s, n] : shifts) {
        if (s != 0) std::printf("  %d glyphs identical after a shift of %d/64 pixel\n", n, s);
      }
      EXPECT_EQ(report.font_program_code, 0u) << name;
      EXPECT_EQ(report.cvt_program_code, 0u) << name;
    });
  }
  const double identical = static_cast<double>(all.counts[kIdentical] + all.counts[kShifted]) / all.Total();
  std::printf("all: %d loads, %.1f%% with identical 26.6 points; largest point difference %lld/64 px "
              "(%s glyph %u at %d ppem)\n",
              all.Total(), 100.0 * identical, static_cast<long long>(largest), largest_at.font.c_str(),
              largest_at.glyph, largest_at.ppem);
  EXPECT_EQ(all.counts[kUnhinted], 0);
  EXPECT_EQ(all.counts[kCountDiffers], 0);
  EXPECT_GT(identical, 0.83);
  EXPECT_LE(largest, 64);
}

// A glyph program that writes the CVT (DejaVuSans's U+2201 does, through a function of the
// font program) must not change the glyphs loaded after it.
TEST_F(TrueTypeHintingReferenceTest, OutlinesDoNotDependOnEarlierGlyphs) {
  const auto data = ReadFontFile(std::string(kDejaVuDir) + "/DejaVuSans.ttf");
  if (!data) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  FreeTypeFace face(*data);
  ASSERT_TRUE(face);
  ASSERT_EQ(FT_Select_Charmap(face.Face(), FT_ENCODING_UNICODE), 0);
  const uint32_t writer = FT_Get_Char_Index(face.Face(), 0x2201);
  const uint32_t m = FT_Get_Char_Index(face.Face(), 'M');
  const FontBytes bytes(ctx, *data);
  RunInEngine(ctx, [&] {
    auto program = MakeTrueTypeProgram(ctx, bytes);
    const TrueTypeSize& size = program->SizeFor(FixedMatrix{64 * kFixedOne, 0, 0, 64 * kFixedOne, 0, 0});
    DataSourceStream stream(program->FontData(), 0);
    const auto load = [&](uint32_t glyph) {
      ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
      GlyphZone& zone = program->LoadZone();
      EXPECT_EQ(LoadGlyphOutline(*program, stream, glyph, true, zone, size), kGlyphLoaded);
      std::vector<int32_t> points;
      for (uint32_t i = 0; i < zone.point_count; ++i) points.insert(points.end(), {zone.current_x[i], zone.current_y[i]});
      return points;
    };
    const std::vector<int32_t> fresh = load(m);
    const std::vector<int32_t> cvt = program->Hinting()->State().cvt;
    load(writer);
    EXPECT_NE(program->Hinting()->State().cvt, cvt) << "the writer glyph no longer writes the CVT";
    EXPECT_EQ(load(m), fresh);
  });
}

// DejaVuSans at 9 to 16 pixels: each line the hinted rendering, then the unhinted one.
TEST_F(TrueTypeHintingReferenceTest, WritesHintedSheet) {
  const char* target = std::getenv("SCRYVA_HINTING_SHEET");
  if (target == nullptr) GTEST_SKIP() << "set SCRYVA_HINTING_SHEET to write the sheet";
  const auto data = ReadFontFile(std::string(kDejaVuDir) + "/DejaVuSans.ttf");
  if (!data) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  FreeTypeFace face(*data);
  ASSERT_TRUE(face);
  ASSERT_EQ(FT_Select_Charmap(face.Face(), FT_ENCODING_UNICODE), 0);
  const FontBytes bytes(ctx, *data);
  const std::string text = "Hamburgefonstiv 0123456789 mwxyz";
  GrayImage sheet;
  sheet.width = 2 * 300 + 30;
  sheet.height = 0;
  for (int px = 9; px <= 16; ++px) sheet.height += px + px / 2 + 2;
  sheet.height += 8;
  sheet.pixels.assign(static_cast<size_t>(sheet.width * sheet.height), 255);
  RunInEngine(ctx, [&] {
    auto hinted = MakeTrueTypeProgram(ctx, bytes);
    auto unhinted = MakeTrueTypeProgram(ctx, bytes);
    unhinted->SetHintingEnabled(false);
    int baseline = 4;
    for (int px = 9; px <= 16; ++px) {
      baseline += px + px / 2 + 2;
      const Fixed em = px * kFixedOne;
      for (int column = 0; column < 2; ++column) {
        TrueTypeFontProgram& program = column == 0 ? *hinted : *unhinted;
        CountedHandle<ScaledFont> scaled = program.LookupScaledFont({em, 0, 0, -em, 0, 0});
        int pen = (6 + column * 310) << 6;
        for (char c : text) {
          const uint32_t g = FT_Get_Char_Index(face.Face(), static_cast<FT_ULong>(c));
          ASSERT_EQ(FT_Set_Pixel_Sizes(face.Face(), 0, static_cast<FT_UInt>(px)), 0);
          ASSERT_EQ(FT_Load_Glyph(face.Face(), g, FT_LOAD_NO_HINTING), 0);
          const int advance = static_cast<int>(face.Face()->glyph->linearHoriAdvance >> 10);
          ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
          const GlyphBitmap* bitmap = scaled->GetGlyphBitmap({g, 0}, {&program});
          const IntRect box = bitmap->box;
          for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
              const int sx = (pen >> 6) + x, sy = baseline + y;
              if (sx < 0 || sy < 0 || sx >= sheet.width || sy >= sheet.height) continue;
              const uint8_t v = bitmap->Coverage()[(y - box.y0) * (box.x1 - box.x0) + (x - box.x0)];
              uint8_t& p = sheet.pixels[static_cast<size_t>(sy * sheet.width + sx)];
              p = static_cast<uint8_t>(std::min<int>(p, 255 - v));
            }
          }
          pen += advance;
        }
      }
    }
  });
  EXPECT_TRUE(WriteGrayPng(target, sheet));
}

}  // namespace
}  // namespace scryva::testing
