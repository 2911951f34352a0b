#include "platform/fonts/font_service.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <string>

namespace scryva::platform {
namespace {

// FreeType itself, as the reference for advances.
class FreeTypeReference {
 public:
  FreeTypeReference(const std::string& file, int em) {
    FT_Init_FreeType(&library_);
    if (FT_New_Face(library_, file.c_str(), 0, &face_) == 0)
      FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(em));
  }
  ~FreeTypeReference() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  FreeTypeReference(const FreeTypeReference&) = delete;
  FreeTypeReference& operator=(const FreeTypeReference&) = delete;
  int Advance(char32_t c) {
    if (!face_ || FT_Load_Char(face_, c, FT_LOAD_DEFAULT) != 0) return -1;
    return static_cast<int>((face_->glyph->advance.x + 32) >> 6);
  }
  unsigned Glyph(char32_t c) { return face_ ? FT_Get_Char_Index(face_, c) : 0; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

class FontServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!service_.HasFaces()) GTEST_SKIP() << "the font packages are not installed";
  }
  FontService service_;
};

TEST_F(FontServiceTest, NamesResolveToThePackagedFaces) {
  EXPECT_NE(service_.ResolveFile(u"Arial", false, false).find("LiberationSans-Regular"),
            std::string::npos);
  EXPECT_NE(service_.ResolveFile(u"arial", true, false).find("LiberationSans-Bold"),
            std::string::npos);
  EXPECT_NE(service_.ResolveFile(u"Courier New", false, true).find("LiberationMono-Italic"),
            std::string::npos);
  EXPECT_NE(service_.ResolveFile(u"No Such Face", false, false).find("DejaVuSans.ttf"),
            std::string::npos);
  LogFont arial{-16, 400, false, 0x20, u"Arial"};
  EXPECT_EQ(service_.Open(arial)->FamilyName(), "Liberation Sans");
}

TEST_F(FontServiceTest, AdvancesEqualFreeTypesAlsoForFallbackCharacters) {
  LogFont arial{-16, 400, false, 0x20, u"Arial"};
  std::shared_ptr<Font> font = service_.Open(arial);
  FreeTypeReference liberation(service_.ResolveFile(u"Arial", false, false), 16);
  for (const char32_t c : std::u32string(U"Hello, World 0123 \u00e9")) {
    EXPECT_EQ(font->Advance(c), liberation.Advance(c)) << static_cast<uint32_t>(c);
  }
  // Liberation Sans has no CJK: the character comes from the CJK face.
  FreeTypeReference cjk(service_.ResolveFile(u"WenQuanYi Micro Hei", false, false), 16);
  ASSERT_EQ(liberation.Glyph(U'\u4e2d'), 0u);
  EXPECT_EQ(font->Advance(U'\u4e2d'), cjk.Advance(U'\u4e2d'));
  int32_t width = 0;
  const auto glyphs = font->Layout(u"A\u4e2dB", width);
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[0].face, 0u);
  EXPECT_NE(glyphs[1].face, 0u);
  EXPECT_EQ(width, liberation.Advance(U'A') + cjk.Advance(U'\u4e2d') + liberation.Advance(U'B'));
  EXPECT_EQ(glyphs[2].x, liberation.Advance(U'A') + cjk.Advance(U'\u4e2d'));
}

TEST_F(FontServiceTest, HeightsAskForTheEmOrTheCell) {
  LogFont em{-12, 400, false, 0, u"Arial"};
  LogFont cell{17, 400, false, 0, u"Arial"};
  const FontMetrics a = service_.Open(em)->Metrics();
  const FontMetrics b = service_.Open(cell)->Metrics();
  EXPECT_EQ(a.height, a.ascent + a.descent);
  EXPECT_GE(a.height, 12);
  EXPECT_LE(a.height, 15);
  EXPECT_NEAR(b.height, 17, 1);
  EXPECT_GT(b.internal_leading, 0);
}

TEST_F(FontServiceTest, CoverageHasInkWhereTheGlyphIs) {
  LogFont font{-20, 700, false, 0, u"Tahoma"};
  std::shared_ptr<Font> f = service_.Open(font);
  int32_t width = 0;
  const auto glyphs = f->Layout(u"I", width);
  ASSERT_EQ(glyphs.size(), 1u);
  const GlyphCoverage& c = f->Coverage(glyphs[0]);
  ASSERT_GT(c.width, 0);
  ASSERT_GT(c.height, 10);
  EXPECT_GT(c.top, 10);  // the capital stands on the baseline
  int full = 0;
  for (const uint8_t a : c.alpha) full += a == 255;
  EXPECT_GT(full, c.height);
}

TEST_F(FontServiceTest, ArabicIsJoinedAndRunsRightToLeft) {
  LogFont font{-16, 400, false, 0, u"Tahoma"};
  std::shared_ptr<Font> f = service_.Open(font);
  FreeTypeReference dejavu(service_.ResolveFile(u"DejaVu Sans", false, false), 16);
  int32_t width = 0;
  const std::u16string salam = u"\u0633\u0644\u0627\u0645";  // seen, lam, alef, meem
  const auto glyphs = f->Layout(salam, width);
  ASSERT_FALSE(glyphs.empty());
  EXPECT_GT(width, 0);
  // Drawing order is visual: the first letter's joined (initial) form comes last, at the right,
  // and is not the letter's isolated glyph.
  EXPECT_NE(glyphs.back().glyph, dejavu.Glyph(U'\u0633'));
  EXPECT_GT(glyphs.back().x, glyphs.front().x);
  // Latin before Arabic in a left-to-right line stays first.
  const auto mixed = f->Layout(u"ab " + salam, width);
  ASSERT_GE(mixed.size(), 3u);
  EXPECT_EQ(mixed[0].glyph, dejavu.Glyph(U'a'));
  EXPECT_EQ(mixed[0].x, 0);
}

}  // namespace
}  // namespace scryva::platform
