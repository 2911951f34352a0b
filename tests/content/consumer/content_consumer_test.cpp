// What every consumer gets from the base: forms followed under their matrix, forms that
// recur skipped, and fonts that fail to load made unusable instead of ending the content.

#include <gtest/gtest.h>

#include <vector>

#include "colour/document_color_context.h"
#include "content/consumer/content_consumer.h"
#include "content/render/type3_glyph_render.h"
#include "content/replay/display_list_replay.h"
#include "fonts/font_cache.h"
#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"

namespace scryva {
namespace {

using testing::ContentTestDocument;
using testing::PageSpec;

struct Shown {
  FixedMatrix matrix;
  bool usable;
};

// Draws nothing; notes every string with the matrix it would be drawn with.
class NoteConsumer final : public ContentConsumer {
 public:
  NoteConsumer(EngineContext& ctx, InitialGraphicsState& start, const ContentScope* resources,
               FontCache& fonts, DocumentColorContext& colors)
      : ContentConsumer(ctx, start, 0, resources), fonts_(fonts), colors_(colors) {}

  bool IsBoxVisible(const FixedRect&, bool) override { return false; }
  void PaintPath(ReplayCursor&, bool, PathPointPosition, PathPointPosition, bool, int32_t,
                 int32_t) override {}
  void DrawXObject(std::string_view) override {}
  void PaintShading(std::string_view) override {}
  void ShowText(const uint8_t*, size_t, TextBoundsRecord&) override {
    shown.push_back({CurrentUserMatrix(), State().RequireFont().IsUsable()});
  }
  void ShowTextArray(const PackedTextArray&, TextBoundsRecord&) override {}
  FontCache* GetFontCache() override { return &fonts_; }
  Type3FontMaker GetType3FontMaker() override { return MakeType3Font; }
  DocumentColorContext* GetListParameter() override { return &colors_; }

  std::vector<Shown> shown;

 private:
  FontCache& fonts_;
  DocumentColorContext& colors_;
};

std::vector<Shown> Replay(EngineContext& ctx, const PageSpec& spec) {
  std::vector<Shown> shown;
  testing::RunInEngine(ctx, [&] {
    ContentTestDocument document(ctx, spec);
    FontCache fonts(ctx, FontResources{});
    DocumentColorContext colors;
    InitialGraphicsState start(ctx, kIdentityMatrix, IntRect{0, 0, 0, 0}, &colors);
    DisplayList list(ctx, document.Scope());
    NoteConsumer consumer(ctx, start, &list.Scope(), fonts, colors);
    RunContentStream(list, consumer);
    shown = consumer.shown;
  });
  return shown;
}

PageSpec FormPage(const std::string& page_content, const std::string& form_content) {
  PageSpec spec;
  spec.resources = "<< /Font << /F1 5 0 R >> /XObject << /X1 6 0 R >> >>";
  spec.objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  spec.streams[6] = {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 5 0] "
                     "/Resources << /Font << /F1 5 0 R >> /XObject << /X1 6 0 R >> >> >>",
                     form_content};
  spec.content = page_content;
  return spec;
}

TEST(ContentConsumerTest, FormsRunUnderTheirMatrix) {
  testing::TestEngine engine;
  const auto shown = Replay(engine.Context(),
                            FormPage("1 0 0 1 0 100 cm /X1 Do BT /F1 1 Tf (b) Tj ET",
                                     "BT /F1 1 Tf (a) Tj ET"));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].matrix, (FixedMatrix{2 * kFixedOne, 0, 0, 2 * kFixedOne, 5 * kFixedOne,
                                          100 * kFixedOne}));
  EXPECT_EQ(shown[1].matrix, (FixedMatrix{kFixedOne, 0, 0, kFixedOne, 0, 100 * kFixedOne}));
}

TEST(ContentConsumerTest, AFormThatDrawsItselfRunsOnce) {
  testing::TestEngine engine;
  const auto shown =
      Replay(engine.Context(), FormPage("/X1 Do", "BT /F1 1 Tf (a) Tj ET /X1 Do"));
  EXPECT_EQ(shown.size(), 1u);
}

TEST(ContentConsumerTest, AFontThatFailsToLoadBecomesUnusable) {
  testing::TestEngine engine;
  PageSpec spec;
  spec.resources = "<< /Font << /F1 5 0 R /F2 6 0 R >> >>";
  spec.objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  spec.objects[6] = "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts 5 >>";
  spec.content = "BT /F2 12 Tf (a) Tj /F1 12 Tf (b) Tj ET";
  const auto shown = Replay(engine.Context(), spec);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_FALSE(shown[0].usable);
  EXPECT_TRUE(shown[1].usable);
}

}  // namespace
}  // namespace scryva
