// The viewer's page renderer reports what it paints while the page draws.

#include "content/render/view_page_renderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PageSpec;
using testing::RenderedPage;

struct Report {
  uint32_t operators;
  IntRect area;
  GroupPainter* target;
};

// `area` holds `inner` and reaches at most one pixel beyond it (anti-aliased edges).
bool Around(const IntRect& area, const IntRect& inner) {
  return area.x0 <= inner.x0 && area.y0 <= inner.y0 && area.x1 >= inner.x1 &&
         area.y1 >= inner.y1 && area.x0 >= inner.x0 - 1 && area.y0 >= inner.y0 - 1 &&
         area.x1 <= inner.x1 + 1 && area.y1 <= inner.y1 + 1;
}

class RecordingSink final : public PaintProgressSink {
 public:
  void OnPaintProgress(uint32_t operators, const IntRect& area, GroupPainter& target) override {
    reports.push_back({operators, area, &target});
  }
  std::vector<Report> reports;
};

TEST(ViewPageRendererTest, ReportsEachPaintedAreaWithTheOperatorsDrawnSoFar) {
  testing::TestEngine engine;
  PageSpec spec;
  // Two squares, a path that paints nothing visible, and a clip that paints nothing.
  spec.content =
      "1 0 0 rg 10 10 20 20 re f 200 200 5 5 re f 0 0 1 rg 60 60 20 20 re f 0 0 50 50 re W n";
  RecordingSink sink;
  RenderedPage page(engine.Context(), spec, {.progress = &sink, .start_count = 1000});
  ASSERT_FALSE(page.error);
  // One report per painted square, in drawing order; the invisible path reports nothing.
  ASSERT_EQ(sink.reports.size(), 2u);
  // Device y runs down: user 10..30 is rows 70..90.
  EXPECT_TRUE(Around(sink.reports[0].area, {10, 70, 30, 90}));
  EXPECT_TRUE(Around(sink.reports[1].area, {60, 20, 80, 40}));
  EXPECT_GT(sink.reports[0].operators, 1000u);
  EXPECT_GT(sink.reports[1].operators, sink.reports[0].operators);
  EXPECT_EQ(sink.reports[0].target, sink.reports[1].target);
  EXPECT_NE(sink.reports[0].target, nullptr);
}

TEST(ViewPageRendererTest, PlainRenderReportsNothingAndDrawsTheSame) {
  testing::TestEngine engine;
  PageSpec spec;
  spec.content = "1 0 0 rg 10 10 20 20 re f";
  RecordingSink sink;
  const RenderedPage viewed(engine.Context(), spec, {.progress = &sink});
  const RenderedPage plain(engine.Context(), spec);
  EXPECT_EQ(viewed.pixels, plain.pixels);
  EXPECT_EQ(sink.reports.size(), 1u);
}

}  // namespace
}  // namespace scryva
