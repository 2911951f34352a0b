// Annotations drawn over a page: which are drawn, how appearances land on their rectangles,
// how link borders look, and what malformed annotations leave.

#include "document/annotations/annotation_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/annotations/reflow_link_boxes.h"
#include "runtime/engine_error.h"
#include "tests/document/annotations/annotated_page.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::AnnotatedPage;
using testing::AnnotatedPageOptions;
using testing::AnnotationRgb;
using testing::kBlackPixel;
using testing::kWhitePixel;
using testing::PageSpec;

constexpr AnnotationRgb kGreen{0, 255, 0};
constexpr AnnotationRgb kRed{255, 0, 0};
constexpr AnnotationRgb kBlue{0, 0, 255};

// A green square filling its box [0 0 10 10].
constexpr const char* kGreenForm = "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>";
constexpr const char* kGreenSquare = "0 1 0 rg 0 0 10 10 re f";

// A page whose Annots holds the given annotation dictionaries, and object 20 as the green
// appearance.
PageSpec PageWith(const std::vector<std::string>& annotations) {
  PageSpec spec;
  std::string annots = "/Annots [";
  int number = 30;
  for (const std::string& a : annotations) {
    spec.objects[number] = a;
    annots += " " + std::to_string(number++) + " 0 R";
  }
  spec.page_entries = annots + " ]";
  spec.streams[20] = {kGreenForm, kGreenSquare};
  return spec;
}

AnnotatedPage Draw(const std::vector<std::string>& annotations,
                   const AnnotatedPageOptions& options = {}) {
  static testing::TestEngine engine;
  return AnnotatedPage(engine.Context(), PageWith(annotations), options);
}

// A link on [10 10 50 30] with the given further entries.
std::string Link(const std::string& entries) {
  return "<< /Type /Annot /Subtype /Link /Rect [10 10 50 30] " + entries + " >>";
}

struct EdgePixels {
  AnnotationRgb left, right, bottom, top, inside;
};

// The pixels on the four edges of [10 10 50 30] and one inside.
EdgePixels EdgesOf(const AnnotatedPage& page) {
  return {page.User(10, 20), page.User(49, 20), page.User(30, 10), page.User(30, 29),
          page.User(30, 20)};
}

TEST(AnnotationDrawingTest, FlagsAppearanceAndLinkDecideWhatIsDrawn) {
  struct Case {
    const char* entries;
    bool green;   // the appearance
    bool border;  // the default black border
  };
  const Case cases[] = {
      {"/F 0 /AP << /N 20 0 R >>", true, false},
      {"/AP << /N 20 0 R >>", true, false},
      {"/F 1 /AP << /N 20 0 R >>", false, true},
      {"/F 2 /AP << /N 20 0 R >>", false, false},
      {"/F 32 /AP << /N 20 0 R >>", false, false},
      {"/F 39 /AP << /N 20 0 R >>", false, false},
      {"/F 4", false, true},
      {"/F 2", false, false},
      {"/F 32", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    const AnnotatedPage page = Draw({Link(c.entries)});
    ASSERT_FALSE(page.error);
    EXPECT_EQ(page.skipped, 0u);
    EXPECT_EQ(page.User(30, 20) == kGreen, c.green);
    EXPECT_EQ(page.User(10, 20) == kBlackPixel, c.border);
    if (!c.green && !c.border) {
      EXPECT_TRUE(page.AllWhite());
    }
  }
}

TEST(AnnotationDrawingTest, OnlyLinksGetBordersWithoutAnAppearance) {
  const AnnotatedPage widget =
      Draw({"<< /Subtype /Widget /Rect [10 10 50 30] >>", "<< /Subtype /Text /Rect [0 0 5 5] >>"});
  EXPECT_FALSE(widget.error);
  EXPECT_TRUE(widget.AllWhite());
  // An action given in place of an annotation counts as a link.
  const AnnotatedPage action = Draw({"<< /S /GoTo /D [3 0 R /Fit] /Rect [10 10 50 30] >>"});
  EXPECT_FALSE(action.error);
  EXPECT_EQ(action.User(10, 20), kBlackPixel);
  // Any annotation with an appearance draws it.
  const AnnotatedPage stamp =
      Draw({"<< /Subtype /Stamp /Rect [60 60 80 80] /AP << /N 20 0 R >> >>"});
  EXPECT_EQ(stamp.User(70, 70), kGreen);
  EXPECT_EQ(stamp.User(59, 70), kWhitePixel);
  EXPECT_EQ(stamp.User(80, 70), kWhitePixel);
}

TEST(AnnotationDrawingTest, DefaultBorderIsOneBlackPixelInsetByHalf) {
  const AnnotatedPage page = Draw({Link("")});
  ASSERT_FALSE(page.error);
  const EdgePixels e = EdgesOf(page);
  EXPECT_EQ(e.left, kBlackPixel);
  EXPECT_EQ(e.right, kBlackPixel);
  EXPECT_EQ(e.bottom, kBlackPixel);
  EXPECT_EQ(e.top, kBlackPixel);
  EXPECT_EQ(e.inside, kWhitePixel);
  // Nothing outside the rectangle, nothing one pixel inside the stroke.
  EXPECT_EQ(page.User(9, 20), kWhitePixel);
  EXPECT_EQ(page.User(50, 20), kWhitePixel);
  EXPECT_EQ(page.User(11, 20), kWhitePixel);
  EXPECT_EQ(page.User(30, 30), kWhitePixel);
  // The border is the rectangle's outline only: 2 x 40 + 2 x 18 pixels.
  EXPECT_EQ(page.CountNot(kWhitePixel), 116);
  EXPECT_EQ(page.operators, 1u);
}

TEST(AnnotationDrawingTest, BorderColourFromC) {
  struct Case {
    const char* c;
    bool drawn;
    AnnotationRgb colour;
  };
  const Case cases[] = {
      {"/C [1 0 0]", true, kRed},
      {"/C [0 0 1 0]", true, kBlue},  // the fourth number ignored
      {"/C [0.5]", false, {}},
      {"/C []", false, {}},
      {"/C [0.5] /BS << /W 2 >>", false, {}},  // no colour, no border of any kind
      // Components outside 0..1 are clamped: 255 is full red, not its fraction 0.
      {"/C [255 0 0]", true, kRed},
      {"/C [2.5 -0.25 1]", true, {255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    const AnnotatedPage page = Draw({Link(c.c)});
    ASSERT_FALSE(page.error);
    if (c.drawn) {
      EXPECT_EQ(page.User(10, 20), c.colour);
      EXPECT_EQ(page.User(30, 29), c.colour);
    } else {
      EXPECT_TRUE(page.AllWhite());
    }
  }
}

// Along the left edge of [10 10 50 30], bottom to top: whether each pixel is painted.
std::string LeftColumn(const AnnotatedPage& page) {
  std::string s;
  for (int y = 11; y < 29; ++y) s += page.User(10, y) == kWhitePixel ? '.' : '#';
  return s;
}

TEST(AnnotationDrawingTest, BorderStyleFromBS) {
  // W 0: nothing.
  EXPECT_TRUE(Draw({Link("/BS << /W 0 >>")}).AllWhite());
  // W 2 /U: one line of width 2 along the bottom of the rectangle inset by 1.
  const AnnotatedPage underline = Draw({Link("/BS << /W 2 /S /U >>")});
  EXPECT_EQ(underline.User(30, 10), kBlackPixel);
  EXPECT_EQ(underline.User(30, 11), kBlackPixel);
  EXPECT_EQ(underline.User(30, 12), kWhitePixel);
  EXPECT_EQ(underline.User(30, 29), kWhitePixel);
  EXPECT_EQ(underline.User(10, 20), kWhitePixel);
  EXPECT_EQ(underline.User(49, 20), kWhitePixel);
  // /D without D: dashes of 3 on, 3 off, starting at the lower-left corner going up from
  // y = 10.5; /B: solid.
  const AnnotatedPage dashed = Draw({Link("/BS << /S /D >>")});
  const AnnotatedPage solid = Draw({Link("/BS << /S /B >>")});
  EXPECT_EQ(LeftColumn(solid), std::string(18, '#'));
  const std::string column = LeftColumn(dashed);
  EXPECT_EQ(column.substr(0, 2), "##");
  EXPECT_EQ(column.substr(3, 2), "..");
  EXPECT_EQ(column.substr(6, 2), "##");
  EXPECT_EQ(column.substr(9, 2), "..");
  // An explicit D array.
  const AnnotatedPage custom = Draw({Link("/BS << /S /D /D [1 5] >>")});
  EXPECT_LT(custom.CountNot(kWhitePixel), dashed.CountNot(kWhitePixel));
}

TEST(AnnotationDrawingTest, BorderArray) {
  EXPECT_TRUE(Draw({Link("/Border [0 0 0]")}).AllWhite());
  EXPECT_TRUE(Draw({Link("/Border [0 0 1 5]")}).AllWhite());
  EXPECT_TRUE(Draw({Link("/Border [0 0]")}).AllWhite());
  const AnnotatedPage wide = Draw({Link("/Border [0 0 2]")});
  EXPECT_EQ(wide.User(10, 20), kBlackPixel);
  EXPECT_EQ(wide.User(11, 20), kBlackPixel);
  EXPECT_EQ(wide.User(12, 20), kWhitePixel);
  EXPECT_EQ(wide.User(9, 20), kWhitePixel);
  // [2 1] dashes put two thirds of the solid border's ink along the edge. Drawn at twice the
  // size: a gap of one pixel is too fine for the coverage grid and strokes solid.
  AnnotatedPageOptions twice;
  twice.page_to_device = {2 * kFixedOne, 0, 0, -2 * kFixedOne, 0, 100 * kFixedOne};
  auto ink = [](const AnnotatedPage& page) {
    int sum = 0;
    for (int row = 42; row < 78; ++row) sum += 255 - page.pixels[row * 100 + 20].r;
    return sum;
  };
  const AnnotatedPage solid = Draw({Link("/Border [0 0 1]")}, twice);
  const AnnotatedPage dashed = Draw({Link("/Border [0 0 1 [2 1]]")}, twice);
  EXPECT_EQ(ink(solid), 36 * 255);
  EXPECT_LT(ink(dashed), ink(solid) * 4 / 5);
  EXPECT_GT(ink(dashed), ink(solid) / 2);
  // BS wins over Border.
  EXPECT_TRUE(Draw({Link("/BS << /W 0 >> /Border [0 0 3]")}).AllWhite());
}

TEST(AnnotationDrawingTest, AppearanceStateChosenByAS) {
  PageSpec spec = PageWith({
      "<< /Subtype /Widget /Rect [10 10 30 30] /AS /On "
      "/AP << /N << /On 20 0 R /Off 21 0 R >> >> >>",
      "<< /Subtype /Widget /Rect [40 10 60 30] /AS /Maybe /AP << /N << /On 20 0 R >> >> >>",
      // A state dictionary without AS is no appearance.
      "<< /Subtype /Widget /Rect [70 10 90 30] /AP << /N << /On 20 0 R >> >> >>",
      // A stream N is drawn whatever AS says.
      "<< /Subtype /Widget /Rect [10 50 30 70] /AS /Off /AP << /N 20 0 R >> >>",
  });
  spec.streams[21] = {kGreenForm, "1 0 0 rg 0 0 10 10 re f"};
  testing::TestEngine engine;
  const AnnotatedPage page(engine.Context(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.skipped, 0u);
  EXPECT_EQ(page.User(20, 20), kGreen);
  EXPECT_EQ(page.User(50, 20), kWhitePixel);
  EXPECT_EQ(page.User(80, 20), kWhitePixel);
  EXPECT_EQ(page.User(20, 60), kGreen);
}

TEST(AnnotationDrawingTest, AppearanceFitsBoxUnderMatrixOntoRect) {
  PageSpec spec = PageWith({
      "<< /Subtype /Stamp /Rect [10 10 30 50] /AP << /N 22 0 R >> >>",
      "<< /Subtype /Stamp /Rect [60 60 90 90] /AP << /N 23 0 R >> >>",
  });
  // The box [100 100 110 120], its left half red: it fills the whole rectangle, stretched.
  spec.streams[22] = {"<< /Subtype /Form /BBox [100 100 110 120] >>",
                      "1 0 0 rg 100 100 5 20 re f 0 0 1 rg 105 100 5 20 re f"};
  // Turned by a quarter: the box's bounds under the matrix fit the rectangle.
  spec.streams[23] = {"<< /Subtype /Form /BBox [0 0 20 10] /Matrix [0 1 -1 0 0 0] >>",
                      "1 0 0 rg 0 0 10 10 re f 0 0 1 rg 10 0 10 10 re f"};
  testing::TestEngine engine;
  const AnnotatedPage page(engine.Context(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.User(12, 12), kRed);
  EXPECT_EQ(page.User(27, 47), kBlue);
  EXPECT_EQ(page.User(9, 30), kWhitePixel);
  EXPECT_EQ(page.User(30, 30), kWhitePixel);
  // Box x runs up the page: red at the bottom, blue at the top.
  EXPECT_EQ(page.User(75, 62), kRed);
  EXPECT_EQ(page.User(75, 88), kBlue);
}

TEST(AnnotationDrawingTest, AppearanceIsClippedToItsBox) {
  PageSpec spec = PageWith({"<< /Subtype /Stamp /Rect [20 20 40 40] /AP << /N 22 0 R >> >>"});
  // Paints far beyond its box.
  spec.streams[22] = {kGreenForm, "0 1 0 rg -50 -50 200 200 re f"};
  testing::TestEngine engine;
  const AnnotatedPage page(engine.Context(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.User(30, 30), kGreen);
  EXPECT_EQ(page.CountNot(kWhitePixel), 400);
}

TEST(AnnotationDrawingTest, TurnedBoxClipsThroughItsOutline) {
  // A box turned by 45 degrees paints a diamond inside the rectangle, not the whole of it.
  PageSpec spec = PageWith({"<< /Subtype /Stamp /Rect [20 20 60 60] /AP << /N 22 0 R >> >>"});
  spec.streams[22] = {"<< /BBox [0 0 10 10] /Matrix [0.7071 0.7071 -0.7071 0.7071 0 0] >>",
                      "0 1 0 rg -50 -50 200 200 re f"};
  testing::TestEngine engine;
  const AnnotatedPage page(engine.Context(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.User(40, 40), kGreen);
  EXPECT_EQ(page.User(21, 21), kWhitePixel);
  EXPECT_EQ(page.User(58, 58), kWhitePixel);
  EXPECT_NEAR(page.CountNot(kWhitePixel), 800, 60);
}

TEST(AnnotationDrawingTest, BoxesThatShowNothingDrawNothing) {
  PageSpec spec = PageWith({
      "<< /Subtype /Stamp /Rect [10 10 30 30] /AP << /N 22 0 R >> >>",
      // The matrix flattens the box: there is no width to fit.
      "<< /Subtype /Stamp /Rect [40 40 60 60] /AP << /N 23 0 R >> >>",
  });
  spec.streams[22] = {"<< /BBox [0 0 0 10] >>", kGreenSquare};
  spec.streams[23] = {"<< /BBox [0 0 10 10] /Matrix [0 0 0 1 0 0] >>", kGreenSquare};
  testing::TestEngine engine;
  const AnnotatedPage page(engine.Context(), spec);
  EXPECT_FALSE(page.error);
  EXPECT_EQ(page.skipped, 0u);
  EXPECT_TRUE(page.AllWhite());
}

TEST(AnnotationDrawingTest, MalformedAnnotationIsSkippedAndTheRestDraw) {
  PageSpec spec;
  spec.page_entries =
      "/Annots [ 7 /Nope << /Subtype /Link /F /Two /Rect [0 0 5 5] >> "
      "<< /Subtype 5 /Rect [0 0 5 5] >> << /Subtype /Link >> "
      "<< /Subtype /Stamp /Rect [0 0 9 9] /AP << /N 20 0 R >> /AS 3 >> "
      "<< /Subtype /Stamp /Rect [0 0 9 9] /AP << /N 24 0 R >> >> "
      "<< /Subtype /Stamp /Rect [0 0 9 9] /AP 5 >> "
      "<< /Subtype /Link /Rect [10 10 50 30] >> ]";
  spec.streams[20] = {kGreenForm, kGreenSquare};
  spec.streams[24] = {"<< /Subtype /Form >>", kGreenSquare};  // no BBox
  testing::TestEngine engine;
  const AnnotatedPage page(engine.Context(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.skipped, 8u);
  EXPECT_EQ(page.User(10, 20), kBlackPixel);
  EXPECT_EQ(page.User(4, 4), kWhitePixel);
}

TEST(AnnotationDrawingTest, AnnotsThatIsNoArrayEndsThePass) {
  PageSpec spec;
  spec.page_entries = "/Annots << /Subtype /Link /Rect [10 10 50 30] >>";
  testing::TestEngine engine;
  const AnnotatedPage page(engine.Context(), spec);
  ASSERT_TRUE(page.error);
  EXPECT_TRUE(page.error->IsRuntime(kMalformed));
  EXPECT_TRUE(page.AllWhite());
  // No Annots: nothing to draw.
  const AnnotatedPage none(engine.Context(), PageSpec{});
  EXPECT_FALSE(none.error);
}

TEST(AnnotationDrawingTest, HostileValuesNeitherCrashNorHang) {
  PageSpec spec = PageWith({
      Link("/BS << /W 30000 >>"),
      Link("/BS << /W -3 >>"),
      Link("/Border [0 0 1 [0 0]]"),
      Link("/Border [0 0 1 [-1 2]]"),
      Link("/BS << /S /D /D [0.00002] >>"),
      "<< /Subtype /Link /Rect [-30000 -30000 30000 30000] >>",
      "<< /Subtype /Link /Rect [1e30 0 -1e30 5] /F -1 >>",
      "<< /Subtype /Stamp /Rect [0 0 100 100] /F 24 /AP << /N 25 0 R >> >>",
      "<< /Subtype /Stamp /Rect [0 0 0.0001 100] /AP << /N 26 0 R >> >>",
      "<< /Subtype /Stamp /Rect [0 0 30000 30000] /AP << /N 27 0 R >> >>",
  });
  // An appearance that draws itself, one with a huge box, one with a huge matrix.
  spec.streams[25] = {"<< /BBox [0 0 10 10] /Resources << /XObject << /Me 25 0 R >> >> >>",
                      "0 1 0 rg 0 0 5 5 re f /Me Do"};
  spec.streams[26] = {"<< /BBox [-32000 -32000 32000 32000] >>", kGreenSquare};
  spec.streams[27] = {"<< /BBox [0 0 10 10] /Matrix [30000 0 0 30000 30000 30000] >>",
                      kGreenSquare};
  testing::TestEngine engine;
  const AnnotatedPage page(engine.Context(), spec);
  EXPECT_FALSE(page.error);
}

TEST(AnnotationDrawingTest, AppearancesAreRecordedOncePerStream) {
  const std::string first = "<< /Subtype /Stamp /Rect [10 10 20 20] /AP << /N 20 0 R >> >>";
  const std::string second = "<< /Subtype /Stamp /Rect [30 30 40 40] /AP << /N 20 0 R >> >>";
  const AnnotatedPage page = Draw({first, second}, {.passes = 2});
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.cached, 1u);
  EXPECT_EQ(page.User(15, 15), kGreen);
  EXPECT_EQ(page.User(35, 35), kGreen);
  // Each replay adds the operators it drew to the count.
  const AnnotatedPage one = Draw({first}, {.start_count = 10});
  EXPECT_GT(one.operators, 10u);
  EXPECT_EQ(page.operators, 2 * (one.operators - 10));
}

struct ProgressReport {
  uint32_t operators;
  IntRect area;
};

class RecordingSink final : public PaintProgressSink {
 public:
  void OnPaintProgress(uint32_t operators, const IntRect& area, GroupPainter&) override {
    reports.push_back({operators, area});
  }
  std::vector<ProgressReport> reports;
};

TEST(AnnotationDrawingTest, LinkBordersReportTheWholePageWithTheCount) {
  RecordingSink sink;
  const AnnotatedPage page =
      Draw({Link(""), Link("/F 2"), Link("/C [1 0 0]")}, {.progress = &sink, .start_count = 40});
  ASSERT_FALSE(page.error);
  ASSERT_EQ(sink.reports.size(), 2u);
  EXPECT_EQ(sink.reports[0].operators, 41u);
  EXPECT_EQ(sink.reports[1].operators, 42u);
  EXPECT_EQ(sink.reports[0].area, (IntRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
  EXPECT_EQ(page.operators, 42u);
}

class ListedBoxes final : public ReflowLinkBoxes {
 public:
  std::span<const FixedRect> LinkBoxes(EngineContext& ctx, int32_t position) const override {
    if (position >= static_cast<int32_t>(boxes.size()) || boxes[position].empty()) {
      ThrowRuntimeError(ctx, kMalformed);
    }
    return boxes[static_cast<size_t>(position)];
  }
  std::vector<std::vector<FixedRect>> boxes;
};

TEST(AnnotationDrawingTest, ReflowedLinkIsBorderedAroundEachOfItsBoxes) {
  ListedBoxes reflow;
  // A link whose text wrapped onto two lines; the second annotation has no record.
  reflow.boxes = {{{10 * kFixedOne, 70 * kFixedOne, 90 * kFixedOne, 80 * kFixedOne},
                   {10 * kFixedOne, 50 * kFixedOne, 40 * kFixedOne, 60 * kFixedOne}},
                  {}};
  const AnnotatedPage page = Draw({Link(""), Link("")}, {.reflow = &reflow});
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.skipped, 1u);
  EXPECT_EQ(page.User(10, 75), kBlackPixel);
  EXPECT_EQ(page.User(10, 55), kBlackPixel);
  EXPECT_EQ(page.User(39, 55), kBlackPixel);
  // Not at the link's Rect.
  EXPECT_EQ(page.User(30, 10), kWhitePixel);
}

TEST(AnnotationDrawingTest, NoZoomKeepsTheAppearanceAtItsNominalSize) {
  // The page drawn at twice the view's scale: the appearance covers Rect's upper-left quarter.
  const std::string stamp =
      "<< /Subtype /Stamp /F 8 /Rect [10 10 30 30] /AP << /N 20 0 R >> >>";
  AnnotatedPageOptions zoomed;
  zoomed.page_to_device = {2 * kFixedOne, 0, 0, -2 * kFixedOne, 0, 100 * kFixedOne};
  const AnnotatedPage page = Draw({stamp}, zoomed);
  ASSERT_FALSE(page.error);
  // Device pixels: Rect is x 20..60, y 40..80 (rows down); the quarter x 20..40, y 40..60.
  EXPECT_EQ(page.pixels[45 * 100 + 25], kGreen);
  EXPECT_EQ(page.pixels[45 * 100 + 45], kWhitePixel);
  EXPECT_EQ(page.pixels[65 * 100 + 25], kWhitePixel);
  EXPECT_EQ(page.CountNot(kWhitePixel), 400);
}

TEST(AnnotationDrawingTest, NoRotateWithASingularTurnIsSkipped) {
  AnnotatedPageOptions options;
  options.orientation = {kFixedOne, kFixedOne, kFixedOne, kFixedOne, 0, 0};
  const AnnotatedPage page =
      Draw({"<< /Subtype /Stamp /F 16 /Rect [10 10 30 30] /AP << /N 20 0 R >> >>", Link("")},
           options);
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.skipped, 1u);
  EXPECT_EQ(page.User(10, 20), kBlackPixel);
}

}  // namespace
}  // namespace scryva
