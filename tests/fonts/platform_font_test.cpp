#include "fonts/platform/platform_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fonts/font_resources.h"
#include "fonts/platform/system_scaled_font.h"
#include "runtime/engine_context.h"
#include "scryva_build_paths.h"
#include "tests/support/engine_scope.h"
#include "tests/support/png_image.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;
using testing::TestEngine;

const std::string kCjkFonts = SCRYVA_SOURCE_DIR "/tests/data/fonts/cjk_fonts.conf";

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

// A device that counts what is asked of it and draws a filled box per character, so that
// the choice of font and the pixel-size rule show without any installed font.
class CountingDevice final : public platform::DeviceContext {
 public:
  uint8_t reported_char_set = 128;
  bool refuse_fonts = false;
  int calls = 0;
  std::vector<platform::LogicalFontRecord> created;
  std::vector<platform::GraphicsObject> drawn_with;  // the selected font of each text output
  uint64_t largest_surface = 0;

  platform::GraphicsObject CreateFontIndirect(const platform::LogicalFontRecord& d) override {
    ++calls;
    if (refuse_fonts) return 0;
    created.push_back(d);
    const platform::GraphicsObject handle = next_++;
    fonts_[handle] = d;
    return handle;
  }
  platform::GraphicsObject CreateDibSection(const platform::BitmapDescription& d,
                                            uint8_t** bits) override {
    ++calls;
    const uint64_t bytes = (uint64_t{3} * uint64_t(d.width) + 3) / 4 * 4 *
                           uint64_t(d.height < 0 ? -int64_t{d.height} : d.height);
    largest_surface = std::max(largest_surface, bytes);
    const platform::GraphicsObject handle = next_++;
    bitmaps_[handle].assign(bytes, 0);
    widths_[handle] = d.width;
    *bits = bitmaps_[handle].data();
    return handle;
  }
  platform::GraphicsObject SelectObject(platform::GraphicsObject object) override {
    ++calls;
    platform::GraphicsObject* slot = fonts_.count(object)     ? &font_
                                     : bitmaps_.count(object) ? &bitmap_
                                                              : nullptr;
    if (!slot) return 0;
    const platform::GraphicsObject previous = *slot;
    *slot = object;
    return previous;
  }
  bool DeleteObject(platform::GraphicsObject object) override {
    ++calls;
    if (object == font_) font_ = 0;
    if (object == bitmap_) bitmap_ = 0;
    return fonts_.erase(object) + bitmaps_.erase(object) != 0;
  }
  bool GetTextMetrics(platform::TextMetrics& out) override {
    ++calls;
    if (!fonts_.count(font_)) return false;
    const int32_t em = -fonts_[font_].height;
    out = {em, em * 7 / 8, em - em * 7 / 8, 0, em / 2, em, reported_char_set};
    return true;
  }
  bool GetCharAbcWidths(uint32_t, uint32_t, platform::AbcWidth* out) override {
    ++calls;
    const int32_t em = -fonts_[font_].height;
    *out = {1, static_cast<uint32_t>(std::max(1, em - 2)), 1};
    return true;
  }
  void SetViewportOrigin(int32_t x, int32_t y) override { origin_ = {x, y}; }
  bool ExtTextOut(int32_t x, int32_t y, const platform::SurfaceRect*,
                  std::u16string_view) override {
    ++calls;
    drawn_with.push_back(font_);
    // One full pixel at the glyph origin's ink start, so that the bitmap is not empty.
    std::vector<uint8_t>& bits = bitmaps_[bitmap_];
    const int32_t row_bytes = (3 * widths_[bitmap_] + 3) / 4 * 4;
    const size_t at = static_cast<size_t>(y + origin_.second - 1) * row_bytes +
                      static_cast<size_t>(x + origin_.first + 1) * 3;
    if (at + 3 <= bits.size()) bits[at] = bits[at + 1] = bits[at + 2] = 255;
    return true;
  }
  std::string SelectedFaceFile() const override { return {}; }
  int32_t SelectedFaceIndex() const override { return 0; }
  size_t LiveObjectCount() const override { return fonts_.size() + bitmaps_.size(); }
  platform::GraphicsObject SelectedFont() const { return font_; }

 private:
  platform::GraphicsObject next_ = 1;
  platform::GraphicsObject font_ = 0;
  platform::GraphicsObject bitmap_ = 0;
  std::pair<int32_t, int32_t> origin_{0, 0};
  std::map<platform::GraphicsObject, platform::LogicalFontRecord> fonts_;
  std::map<platform::GraphicsObject, std::vector<uint8_t>> bitmaps_;
  std::map<platform::GraphicsObject, int32_t> widths_;
};

std::u16string FaceName(const platform::LogicalFontRecord& d) {
  std::u16string name;
  for (const char16_t c : d.face_name) {
    if (c == 0) break;
    name.push_back(c);
  }
  return name;
}

TEST(PlatformFontTest, DescriptionsNameTheCollectionsFaces) {
  struct Case {
    int32_t ordering;
    bool sans;
    bool vertical;
    uint8_t char_set;
    std::u16string name;
  };
  const Case cases[] = {
      {1, true, false, 128, u"MS Gothic"}, {1, false, true, 128, u"@MS Mincho"},
      {2, true, false, 134, u"SimHei"},    {2, false, false, 134, u"SimSun"},
      {3, true, true, 136, u"@MingLiU"},   {4, false, false, 129, u"Batang"},
      {0, true, false, 1, u"Arial"},
  };
  for (const Case& c : cases) {
    const platform::LogicalFontRecord d = FillPlatformFontDescription(c.ordering, c.sans, c.vertical);
    EXPECT_EQ(d.height, -1);
    EXPECT_EQ(d.char_set, c.char_set);
    EXPECT_EQ(d.escapement, c.vertical ? 2700 : 0);
    EXPECT_EQ(FaceName(d), c.name);
    EXPECT_EQ(d.weight, 0);
  }
}

TEST(PlatformFontTest, TheTrialFontDecidesByCharacterSet) {
  struct Case {
    const char* what;
    int32_t ordering;
    uint8_t reported;
    bool refuse;
    bool expected;
  };
  const Case cases[] = {
      {"ordering 0 never asks the platform", 0, 1, false, false},
      {"the collection's character set", 1, 128, false, true},
      {"a face without the language answers no", 1, 0, false, false},
      {"Korean wants the Hangul set", 4, 129, false, true},
      {"a Korean set for a Chinese collection", 2, 129, false, false},
      {"no font at all", 3, 136, true, false},
  };
  TestEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingDevice device;
    device.reported_char_set = c.reported;
    // Whatever was selected before is selected again afterwards.
    platform::LogicalFontRecord before;
    before.height = -10;
    const platform::GraphicsObject previous = device.CreateFontIndirect(before);
    device.SelectObject(previous);
    device.refuse_fonts = c.refuse;
    device.calls = 0;
    EXPECT_EQ(CreatePlatformFont(device, engine.Context(), c.ordering, 2, true), c.expected);
    if (c.ordering == 0) {
      EXPECT_EQ(device.calls, 0);
    }
    EXPECT_EQ(device.SelectedFont(), previous);
    EXPECT_EQ(device.LiveObjectCount(), 1u) << "the trial font is deleted";
  }
}

TEST(PlatformFontTest, ScaledFontsTakeAWholePixelSizeAndACorrection) {
  struct Case {
    const char* what;
    FixedMatrix m;
    int32_t size;
    int32_t drawn;
    bool transformed;
  };
  const Case cases[] = {
      {"the platform's own scale", {F(12), 0, 0, F(-12), F(3), F(4)}, 12, 12, false},
      {"half a pixel rounds up", {F(12.5), 0, 0, F(-12.5), 0, 0}, 13, 13, false},
      {"one unit of asymmetry is still upright", {F(20), 0, 0, -F(20) + 1, 0, 0}, 20, 20, false},
      {"a flip of y", {F(12), 0, 0, F(12), 0, 0}, 12, 12, true},
      {"a mirror", {F(-12), 0, 0, F(-12), 0, 0}, 12, 12, true},
      {"a quarter turn", {0, F(-16), F(-16), 0, 0, 0}, 16, 16, true},
      {"a skew", {F(10), 0, F(3), F(-10), 0, 0}, 10, 10, true},
      {"a size of 0 becomes 1", {F(0.2), 0, 0, F(-0.2), 0, 0}, 1, 1, false},
      {"above the cap it is drawn at the cap", {F(2000), 0, 0, F(-2000), 0, 0}, 2000, 512, true},
      {"the top of the range", {0x7FFF8000, 0, 0, -0x7FFF8000, 0, 0}, 32768, 512, true},
  };
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  auto device = std::make_unique<CountingDevice>();
  CountingDevice& counting = *device;
  ctx.SetDevice(std::move(device));
  RunInEngine(ctx, [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const size_t fonts_before = counting.created.size();
      {
        SystemFontProgram program(ctx, 1, true, true);
        SystemScaledFont font(ctx, c.m, program);
        EXPECT_EQ(font.PixelSize(), c.size);
        EXPECT_EQ(font.DrawingSize(), c.drawn);
        EXPECT_EQ(font.IsTransformed(), c.transformed);
        const Fixed k = FixedDiv(kFixedOne, c.drawn << 16);
        const FixedMatrix expected =
            ConcatMatrix({k, 0, 0, -k, 0, 0}, {c.m.a, c.m.b, c.m.c, c.m.d, 0, 0});
        EXPECT_EQ(font.Correction(), expected);
        // A vertical program makes both fonts at the drawing size.
        ASSERT_EQ(counting.created.size(), fonts_before + 2);
        EXPECT_EQ(counting.created[fonts_before].height, -c.drawn);
        EXPECT_EQ(counting.created[fonts_before + 1].escapement, 2700);
        // The largest drawing surface stays near the cap however large the glyph.
        font.RenderGlyph({0x4E00, 0}, {}, IntRect{-64, -64, 64, 64});
        EXPECT_LT(counting.largest_surface, uint64_t{3} * 700 * 700);
      }
      EXPECT_EQ(counting.LiveObjectCount(), 0u) << "the scaled font deletes its fonts";
    }
  });
}

TEST(PlatformFontTest, VerticalTextTurnsOnlyTheFullWidthForms) {
  struct Case {
    int32_t ordering;
    bool vertical_program;
    uint32_t character;
    bool turned;
  };
  const Case cases[] = {
      {1, true, 0x00B4, true},  {1, true, 0x2010, true},  {1, true, 0x201C, true},
      {1, true, 0x300C, true},  {1, true, 0xFF5F, true},  {1, true, 0xFFE3, true},
      {1, true, 0x4E00, false}, {1, true, 0x3042, false}, {1, false, 0x300C, false},
      {2, true, 0x3013, true},  {2, true, 0xFF5E, true},  {2, true, 0xFFE3, true},
      {2, true, 0x4E2D, false}, {2, true, 0x2010, false}, {4, true, 0x300C, false},
  };
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  auto device = std::make_unique<CountingDevice>();
  CountingDevice& counting = *device;
  ctx.SetDevice(std::move(device));
  RunInEngine(ctx, [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.character);
      SystemFontProgram program(ctx, c.ordering, true, c.vertical_program);
      SystemScaledFont font(ctx, {F(20), 0, 0, F(-20), 0, 0}, program);
      counting.drawn_with.clear();
      const GlyphBitmap* bitmap = font.RenderGlyph({c.character, 0}, {}, std::nullopt);
      ASSERT_EQ(counting.drawn_with.size(), 1u);
      EXPECT_EQ(counting.drawn_with[0], c.turned ? font.VerticalFont() : font.HorizontalFont());
      EXPECT_GT(bitmap->Width(), 0);
    }
  });
  EXPECT_EQ(IsFullWidthCharacter(1, 0x100B4), false) << "only 16-bit values are listed";
  EXPECT_TRUE(std::is_sorted(FullWidthTable(1).begin(), FullWidthTable(1).end()));
  EXPECT_EQ(FullWidthTable(2).size(), 9u);
  EXPECT_TRUE(FullWidthTable(3).empty());
}

// The installed fonts, through the project's font configuration.
class InstalledFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx().SetDeviceConfigFile(kCjkFonts);
    RunInEngine(ctx(), [&] {
      present_ = static_cast<bool>(CreatePlatformFont(ctx(), 1, 2, true, false));
    });
    if (!present_) GTEST_SKIP() << "fonts-wqy-microhei and fonts-ipaexfont are not installed";
  }
  EngineContext& ctx() { return engine_.Context(); }

  // The scaled font of a collection at a matrix, kept alive with its program.
  SystemScaledFont& Scaled(int32_t ordering, bool sans, bool vertical, const FixedMatrix& m) {
    program_ = CreateSystemFontProgram(ctx(), ordering, 2, sans, vertical);
    scaled_ = program_->LookupScaledFont(m);
    return static_cast<SystemScaledFont&>(*scaled_);
  }

  TestEngine engine_;
  bool present_ = false;
  FontProgramHandle program_;
  CountedHandle<ScaledFont> scaled_;
};

TEST_F(InstalledFontsTest, EveryCollectionHasAFaceAndJapaneseASerifOne) {
  RunInEngine(ctx(), [&] {
    for (const int32_t ordering : {1, 2, 3, 4}) {
      for (const bool sans : {true, false}) {
        EXPECT_TRUE(static_cast<bool>(CreatePlatformFont(ctx(), ordering, 0, sans, false)))
            << ordering << sans;
      }
    }
    EXPECT_FALSE(static_cast<bool>(CreatePlatformFont(ctx(), 0, 0, true, false)));
    // The gothic and the mincho are different faces.
    platform::DeviceContext& device = ctx().Device();
    std::string files[2];
    for (const bool sans : {true, false}) {
      const platform::GraphicsObject font =
          device.CreateFontIndirect(FillPlatformFontDescription(1, sans, false));
      const platform::GraphicsObject previous = device.SelectObject(font);
      files[sans] = device.SelectedFaceFile();
      device.SelectObject(previous);
      device.DeleteObject(font);
    }
    EXPECT_NE(files[0], files[1]);
    EXPECT_NE(files[1].find("ipaexg"), std::string::npos);
  });
}

TEST(PlatformFontEmptyTest, WithoutFontsNoCollectionHasAPlatformFont) {
  TestEngine engine;  // the test engine's configuration names no folder
  RunInEngine(engine.Context(), [&] {
    for (const int32_t ordering : {1, 2, 3, 4}) {
      EXPECT_FALSE(static_cast<bool>(CreatePlatformFont(engine.Context(), ordering, 0, true, false)));
    }
  });
}

// FreeType's own rendering of the face the device matched, at `size` pixels, transformed by
// the device matrix `m` (in pixels per em) when given; the coverage over `box` around the
// origin (y down).
std::vector<uint8_t> FreeTypeReference(const std::string& file, int32_t index, uint32_t c,
                                       int32_t size, const double* m, const IntRect& box) {
  std::vector<uint8_t> out(static_cast<size_t>(box.x1 - box.x0) * (box.y1 - box.y0), 0);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, file.c_str(), index, &face), 0);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
  if (m) {
    // Device y runs down, FreeType's up.
    FT_Matrix t{std::lround(m[0] / size * 65536), std::lround(m[2] / size * 65536),
                std::lround(-m[1] / size * 65536), std::lround(-m[3] / size * 65536)};
    FT_Set_Transform(face, &t, nullptr);
  }
  const FT_Int32 flags = FT_LOAD_NO_BITMAP | (m ? FT_LOAD_NO_HINTING : FT_LOAD_DEFAULT);
  if (FT_Load_Char(face, c, flags) == 0 && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
    const FT_Bitmap& b = face->glyph->bitmap;
    for (int32_t row = 0; row < static_cast<int32_t>(b.rows); ++row) {
      for (int32_t col = 0; col < static_cast<int32_t>(b.width); ++col) {
        const int32_t x = face->glyph->bitmap_left + col, y = row - face->glyph->bitmap_top;
        if (x < box.x0 || x >= box.x1 || y < box.y0 || y >= box.y1) continue;
        out[static_cast<size_t>(y - box.y0) * (box.x1 - box.x0) + (x - box.x0)] =
            b.buffer[row * b.pitch + col];
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return out;
}

// A bitmap's coverage over `box`.
std::vector<uint8_t> Spread(const GlyphBitmap& bitmap, const IntRect& box) {
  std::vector<uint8_t> out(static_cast<size_t>(box.x1 - box.x0) * (box.y1 - box.y0), 0);
  for (int32_t y = bitmap.box.y0; y < bitmap.box.y1; ++y) {
    for (int32_t x = bitmap.box.x0; x < bitmap.box.x1; ++x) {
      if (x < box.x0 || x >= box.x1 || y < box.y0 || y >= box.y1) continue;
      out[static_cast<size_t>(y - box.y0) * (box.x1 - box.x0) + (x - box.x0)] =
          bitmap.Coverage()[(y - bitmap.box.y0) * bitmap.Width() + (x - bitmap.box.x0)];
    }
  }
  return out;
}

std::pair<std::string, int32_t> MatchedFace(EngineContext& ctx, int32_t ordering, bool sans) {
  platform::DeviceContext& device = ctx.Device();
  const platform::GraphicsObject font =
      device.CreateFontIndirect(FillPlatformFontDescription(ordering, sans, false));
  const platform::GraphicsObject previous = device.SelectObject(font);
  std::pair<std::string, int32_t> out{device.SelectedFaceFile(), device.SelectedFaceIndex()};
  device.SelectObject(previous);
  device.DeleteObject(font);
  return out;
}

TEST_F(InstalledFontsTest, UprightGlyphsAreFreeTypesOwnRendering) {
  struct Case {
    int32_t ordering;
    bool sans;
    uint32_t c;
    int32_t size;
  };
  const Case cases[] = {{1, true, 0x3042, 12}, {1, false, 0x6F22, 24}, {1, true, 0x30AB, 37},
                        {2, true, 0x4E2D, 16}, {3, false, 0x81FA, 20}, {4, false, 0xD55C, 30},
                        {1, true, 0x41, 90}};
  RunInEngine(ctx(), [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.c);
      SystemScaledFont& font =
          Scaled(c.ordering, c.sans, false, {c.size << 16, 0, 0, -(c.size << 16), 0, 0});
      const GlyphBitmap* bitmap = font.RenderGlyph({c.c, 0}, {}, std::nullopt);
      ASSERT_GT(bitmap->Width(), 0);
      const IntRect box{-2 * c.size, -2 * c.size, 2 * c.size, 2 * c.size};
      const auto [file, index] = MatchedFace(ctx(), c.ordering, c.sans);
      EXPECT_EQ(Spread(*bitmap, box), FreeTypeReference(file, index, c.c, c.size, nullptr, box));
    }
  });
}

TEST_F(InstalledFontsTest, TurnedAndSkewedGlyphsFollowTheMatrix) {
  struct Case {
    const char* what;
    double m[4];
  };
  const Case cases[] = {
      {"a quarter turn", {0, -40, -40, 0}},
      {"thirty degrees", {34.64, -20, -20, -34.64}},
      {"a skew", {40, 0, 12, -40}},
      {"a mirror", {-40, 0, 0, -40}},
      {"wider than high", {60, 0, 0, -30}},
  };
  RunInEngine(ctx(), [&] {
    const auto [file, index] = MatchedFace(ctx(), 1, true);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const FixedMatrix m{F(c.m[0]), F(c.m[1]), F(c.m[2]), F(c.m[3]), 0, 0};
      SystemScaledFont& font = Scaled(1, true, false, m);
      ASSERT_TRUE(font.IsTransformed());
      const GlyphBitmap* bitmap = font.RenderGlyph({0x6F22, 0}, {}, std::nullopt);
      ASSERT_GT(bitmap->Width(), 0);
      const IntRect box{-100, -100, 100, 100};
      const std::vector<uint8_t> ours = Spread(*bitmap, box);
      const std::vector<uint8_t> theirs =
          FreeTypeReference(file, index, 0x6F22, font.PixelSize(), c.m, box);
      double ink_ours = 0, ink_theirs = 0, difference = 0;
      for (size_t i = 0; i < ours.size(); ++i) {
        ink_ours += ours[i];
        ink_theirs += theirs[i];
        difference += std::abs(int{ours[i]} - int{theirs[i]});
      }
      // The same ink in the same place: the resampler blurs edges, it moves nothing.
      EXPECT_NEAR(ink_ours / ink_theirs, 1.0, 0.06);
      EXPECT_LT(difference / ink_theirs, 0.35);
    }
  });
}

TEST_F(InstalledFontsTest, BadCharactersAndMatricesDrawNothing) {
  struct Case {
    const char* what;
    uint32_t c;
    FixedMatrix m;
  };
  const Case cases[] = {
      {"a lone high surrogate", 0xD800, {F(20), 0, 0, F(-20), 0, 0}},
      {"a lone low surrogate", 0xDC00, {F(20), 0, 0, F(-20), 0, 0}},
      {"beyond Unicode", 0x110000, {F(20), 0, 0, F(-20), 0, 0}},
      {"a character no face has", 0x0378, {F(20), 0, 0, F(-20), 0, 0}},
      {"code 0", 0, {F(20), 0, 0, F(-20), 0, 0}},
      {"a zero matrix", 0x4E00, {0, 0, 0, 0, 0, 0}},
      {"a singular matrix", 0x4E00, {F(20), F(20), F(20), F(20), 0, 0}},
  };
  RunInEngine(ctx(), [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const GlyphBitmap* bitmap = Scaled(1, true, true, c.m).RenderGlyph({c.c, 0}, {}, std::nullopt);
      EXPECT_EQ(bitmap->box, IntRect{});
    }
  });
}

// A matrix whose determinant is a few 16.16 units maps each device pixel across billions of
// platform pixels: the glyph is a sliver that draws no ink, and the sampler's steps must not
// overflow on the way.
TEST_F(InstalledFontsTest, NearlyFlatMatricesDrawNoInk) {
  RunInEngine(ctx(), [&] {
    const FixedMatrix m{0, -1, 0xFF, -0xFF100, 0, 0};
    const GlyphBitmap* bitmap = Scaled(2, false, false, m).RenderGlyph({0x4E2D, 0}, {}, std::nullopt);
    int64_t ink = 0;
    for (int32_t k = 0; k < bitmap->Width() * bitmap->Height(); ++k) ink += bitmap->Coverage()[k];
    EXPECT_EQ(ink, 0);
  });
}

TEST_F(InstalledFontsTest, HugeGlyphsAreDrawnAtTheCapInsideTheClip) {
  RunInEngine(ctx(), [&] {
    SystemScaledFont& font = Scaled(1, true, false, {F(30000), 0, 0, F(-30000), 0, 0});
    EXPECT_EQ(font.DrawingSize(), kMaxPlatformGlyphPixels);
    // A window in the middle of the ideograph for "one" (a horizontal bar at mid-height).
    const IntRect clip{10000, -12000, 10100, -9000};
    const GlyphBitmap* bitmap = font.RenderGlyph({0x4E00, 0}, {}, clip);
    ASSERT_GT(bitmap->Width(), 0);
    EXPECT_GE(bitmap->box.x0, clip.x0);
    EXPECT_LE(bitmap->box.y1, clip.y1);
    int full = 0;
    for (int32_t i = 0; i < bitmap->Width() * bitmap->Height(); ++i) full += bitmap->Coverage()[i] == 255;
    EXPECT_GT(full, 100 * 100) << "the bar is solid ink";
  });
}

// Kana, hanzi, hangul and vertical punctuation on one sheet, for looking at:
// SCRYVA_CJK_SHEET=sheet.png.
TEST_F(InstalledFontsTest, SheetOfGlyphs) {
  const char* target = std::getenv("SCRYVA_CJK_SHEET");
  if (!target) GTEST_SKIP() << "set SCRYVA_CJK_SHEET to write the sheet";
  struct Row {
    int32_t ordering;
    bool sans;
    bool vertical;
    std::u32string text;
    FixedMatrix m;
  };
  const Row rows[] = {
      {1, true, false, U"あいうえおカタカナ漢字", {F(32), 0, 0, F(-32), 0, 0}},
      {1, false, false, U"あいうえおカタカナ漢字", {F(32), 0, 0, F(-32), 0, 0}},
      {2, true, false, U"中文汉字简体", {F(32), 0, 0, F(-32), 0, 0}},
      {3, true, false, U"中文漢字繁體", {F(32), 0, 0, F(-32), 0, 0}},
      {4, true, false, U"한국어글자", {F(32), 0, 0, F(-32), 0, 0}},
      {1, true, true, U"「縦書き」（）―…〜ー", {F(32), 0, 0, F(-32), 0, 0}},
      {1, true, false, U"回転漢字", {F(27.7), F(-16), F(-16), F(-27.7), 0, 0}},
  };
  testing::GrayImage sheet{560, 60 * static_cast<int>(std::size(rows)), {}};
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height, 255);
  RunInEngine(ctx(), [&] {
    int32_t baseline = 44;
    for (const Row& row : rows) {
      SystemScaledFont& font = Scaled(row.ordering, row.sans, row.vertical, row.m);
      int32_t pen = 10;
      for (const char32_t c : row.text) {
        const GlyphBitmap* b = font.RenderGlyph({c, 0}, {}, std::nullopt);
        for (int32_t y = b->box.y0; y < b->box.y1; ++y) {
          for (int32_t x = b->box.x0; x < b->box.x1; ++x) {
            const int32_t px = pen + x, py = baseline + y;
            if (px < 0 || px >= sheet.width || py < 0 || py >= sheet.height) continue;
            uint8_t& p = sheet.pixels[static_cast<size_t>(py) * sheet.width + px];
            p = static_cast<uint8_t>(std::min<int>(p, 255 - b->Coverage()[(y - b->box.y0) * b->Width() + (x - b->box.x0)]));
          }
        }
        pen += 40;
      }
      baseline += 60;
    }
  });
  EXPECT_TRUE(testing::WriteGrayPng(target, sheet));
}

}  // namespace
}  // namespace scryva
