// The ink of a glyph run: each distinct glyph's outline is drawn once a run, however often
// the run shows it, and the box is the one drawing every glyph gives.

#include "content/text/glyph_ink_box.h"

#include <gtest/gtest.h>

#include <string>

#include "colour/document_color_context.h"
#include "content/render/type3_glyph_render.h"
#include "content/text/glyph_run.h"
#include "content/text/type3_font.h"
#include "fonts/font_cache.h"
#include "fonts/programs/font_program.h"
#include "fonts/programs/glyph_outline_sink.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"

namespace scryva {
namespace {

using testing::ContentTestDocument;
using testing::PageSpec;

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536); }

// Glyphs by index (code c is glyph 1000 + c), each a box as wide as c / 1000 em; counts the
// outlines it draws.
class CountingProgram final : public FontProgram {
 public:
  explicit CountingProgram(EngineContext& ctx) : FontProgram(ctx, DataSourceHandle()) {}

  bool HasOutlines() const override { return true; }
  FixedRect BoundingBox() const override { return FixedRect{0, 0, kFixedOne, kFixedOne}; }
  uint32_t GlyphCount() const override { return 1256; }
  FixedMatrix FontMatrix() const override { return FixedMatrix{}; }
  GlyphSelectorKind GlyphSelector() const override { return kGlyphsByIndex; }
  const char* const* GlyphNames(Arena&) override { return nullptr; }
  const char* const* BuiltInEncoding(Arena&) override { return nullptr; }
  const uint16_t* CharToGlyph(Arena& arena, int32_t, bool) override {
    auto* glyphs = static_cast<uint16_t*>(arena.Allocate(256 * sizeof(uint16_t)));
    for (int c = 0; c < 256; ++c) glyphs[c] = static_cast<uint16_t>(1000 + c);
    return glyphs;
  }
  CountedHandle<ScaledFont> CreateScaledFont(const FixedMatrix&) override { return {}; }
  void DrawGlyph(GlyphOutlineSink& path, FixedMatrix& residual, uint32_t glyph,
                 const FixedMatrix& m) override {
    ++drawn;
    residual = FixedMatrix{};
    const Fixed width = FixedMul(m.a, static_cast<Fixed>(int64_t{glyph - 1000} * 65536 / 1000));
    path.AddPoint(0, 0, kOutlineMove);
    path.AddPoint(width, 0, kOutlineLine);
    path.AddPoint(width, m.d, kOutlineLine);
    path.AddPoint(0, 0, kOutlineClose);
  }

  static inline int64_t drawn = 0;
};

FontProgramHandle MakeCountingProgram(EngineContext& ctx, const SubstitutionRequest&,
                                      std::span<const uint16_t, kSubstituteGlyphCount>) {
  return MakeCounted<CountingProgram>(ctx, ctx);
}

// A Tj of `text` in Helvetica (drawn by the counting program) at 10 points from (0, 0): the
// run's ink box, and how many outlines it took.
std::pair<std::optional<FixedRect>, int64_t> InkOf(const std::string& text, size_t first,
                                                   size_t end) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::optional<FixedRect> ink;
  int64_t drawn = 0;
  testing::RunInEngine(ctx, [&] {
    PageSpec spec;
    spec.objects[5] =
        "<< /Type /Font /Subtype /TrueType /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    ContentTestDocument document(ctx, spec);
    FontResources resources;
    resources.make_substitute = MakeCountingProgram;
    resources.standard_font_folder.clear();
    FontCache fonts(ctx, resources);
    DocumentColorContext colors;
    GraphicsState state(ctx, kIdentityMatrix, IntRect{0, 0, 0, 0}, &colors);
    state.font =
        LookupCachedFont(fonts, document.Document().GetObject(PdfReference{5, 0}), MakeType3Font);
    state.font_size = F(10);
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    FixedMatrix tm;
    GlyphRun run(arena, state, kIdentityMatrix, tm);
    TextBoundsRecord record;
    run.AppendString(reinterpret_cast<const uint8_t*>(text.data()), text.size(), tm, record);
    CountingProgram::drawn = 0;
    ink = GlyphRunInkBox(run, first, end);
    drawn = CountingProgram::drawn;
  });
  return {ink, drawn};
}

TEST(GlyphInkBoxTest, EachDistinctGlyphIsDrawnOnceARun) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "abc"[i % 3];
  const auto [ink, drawn] = InkOf(text, 0, text.size());
  EXPECT_EQ(drawn, 3);
  ASSERT_TRUE(ink);
  EXPECT_EQ(ink->x0, 0);
  EXPECT_EQ(ink->y0, 0);
  EXPECT_EQ(ink->y1, F(10));
  EXPECT_GT(ink->x1, 0);
}

TEST(GlyphInkBoxTest, TheBoxIsTheUnionOfEveryGlyph) {
  // Glyphs of different widths in any order, codes past the memo's slots too: the box ends
  // at the widest glyph's end, wherever it stands.
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>(33 + (i * 37) % 200);
  const auto [all, all_drawn] = InkOf(text, 0, text.size());
  EXPECT_GT(all_drawn, 0);
  ASSERT_TRUE(all);
  FixedRect expected{0x7FFFFFFF, 0x7FFFFFFF, static_cast<Fixed>(0x80000001),
                     static_cast<Fixed>(0x80000001)};
  for (size_t i = 0; i < text.size(); ++i) {
    const auto [one, one_drawn] = InkOf(text, i, i + 1);
    ASSERT_EQ(one_drawn, 1);
    ASSERT_TRUE(one);
    expected.x0 = std::min(expected.x0, one->x0);
    expected.y0 = std::min(expected.y0, one->y0);
    expected.x1 = std::max(expected.x1, one->x1);
    expected.y1 = std::max(expected.y1, one->y1);
  }
  EXPECT_EQ(all->x0, expected.x0);
  EXPECT_EQ(all->y0, expected.y0);
  EXPECT_EQ(all->x1, expected.x1);
  EXPECT_EQ(all->y1, expected.y1);
}

}  // namespace
}  // namespace scryva
