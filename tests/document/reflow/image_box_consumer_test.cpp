// The image-box pass: the boxes of a page's pictures (through forms, without masks) and the
// rectangles of its links; and the geometry the analysis measures with.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "document/reflow/image_box_consumer.h"
#include "document/reflow/reflow_geometry.h"
#include "tests/document/reflow/reflow_fixture.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::ReflowPageSpec;

struct Boxes {
  std::vector<FixedRect> images;
  std::vector<FixedRect> links;
};

class ImageBoxConsumerTest : public ::testing::Test {
 protected:
  Boxes Collect(const testing::PageSpec& spec) {
    Boxes boxes;
    EngineContext& ctx = engine.Context();
    testing::RunInEngine(ctx, [&] {
      testing::ContentTestDocument document(ctx, spec);
      RecordedTextPageSource source(ctx, document.Document(), FontResources{});
      TextPageContext page(ctx, document.Document(), ctx.CurrentTask().TransientArena(), source);
      DisplayList& content = source.LookupPageCache(0);
      ImageBoxConsumer consumer(page, 0, &content.Scope(), document.Page());
      RunContentStream(content, consumer);
      boxes.images.assign(consumer.ImageBoxes().begin(), consumer.ImageBoxes().end());
      boxes.links.assign(consumer.LinkRectangles().begin(), consumer.LinkRectangles().end());
    });
    return boxes;
  }

  testing::TestEngine engine;
};

FixedRect Rect(int x0, int y0, int x1, int y1) {
  return {x0 << 16, y0 << 16, x1 << 16, y1 << 16};
}

TEST_F(ImageBoxConsumerTest, PicturesGiveTheBoundsOfTheirUnitSquare) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<FixedRect> boxes;
  };
  const std::vector<Case> cases = {
      {"scaled and moved", "q 100 0 0 50 10 20 cm /Im1 Do Q", {Rect(10, 20, 110, 70)}},
      {"turned a quarter", "q 0 50 -100 0 110 20 cm /Im1 Do Q", {Rect(10, 20, 110, 70)}},
      {"an image mask and an inline mask add nothing",
       "q 50 0 0 50 0 0 cm /Mask1 Do Q q 50 0 0 50 0 0 cm BI /W 1 /H 1 /IM true ID \x80 EI Q",
       {}},
      {"an inline image", "q 20 0 0 10 5 5 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI Q",
       {Rect(5, 5, 25, 15)}},
      {"a picture inside a form", "q 1 0 0 1 10 0 cm /Fm1 Do Q", {Rect(310, 300, 360, 340)}},
      {"paths, shadings and text leave nothing",
       "0 0 100 100 re f BT /F1 10 Tf 72 700 Td (text) Tj ET", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Boxes boxes = Collect(ReflowPageSpec(c.content));
    ASSERT_EQ(boxes.images.size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(boxes.images[i].x0, c.boxes[i].x0);
      EXPECT_EQ(boxes.images[i].y0, c.boxes[i].y0);
      EXPECT_EQ(boxes.images[i].x1, c.boxes[i].x1);
      EXPECT_EQ(boxes.images[i].y1, c.boxes[i].y1);
    }
    EXPECT_TRUE(boxes.links.empty());
  }
}

TEST_F(ImageBoxConsumerTest, OneLinkRectanglePerAnnotation) {
  testing::PageSpec spec = ReflowPageSpec("", "[30 0 R 31 0 R 32 0 R]");
  spec.objects[30] = "<< /Type /Annot /Subtype /Link /Rect [110 70 10 20] >>";
  spec.objects[31] = "<< /Type /Annot /Subtype /Widget /Rect [0 0 612 792] >>";
  // An action dictionary given in place of an annotation counts as a link.
  spec.objects[32] = "<< /S /URI /URI (x) /Rect [1 2 3 4] >>";
  const Boxes boxes = Collect(spec);
  ASSERT_EQ(boxes.links.size(), 3u);
  EXPECT_EQ(boxes.links[0].x0, 10 << 16);
  EXPECT_EQ(boxes.links[0].y0, 20 << 16);
  EXPECT_EQ(boxes.links[0].x1, 110 << 16);
  EXPECT_EQ(boxes.links[0].y1, 70 << 16);
  EXPECT_EQ(boxes.links[1].x1, 0);
  EXPECT_EQ(boxes.links[1].y1, 0);
  EXPECT_EQ(boxes.links[2].x1, 3 << 16);
}

DirectionBox Box(Fixed dx, Fixed dy, double a0, double a1, double c0, double c1,
                 bool free = false) {
  DirectionBox b;
  b.flags = free ? DirectionBox::kFreeFlag : 0;
  b.dx = dx;
  b.dy = dy;
  b.along_low = static_cast<Fixed>(a0 * 65536);
  b.along_high = static_cast<Fixed>(a1 * 65536);
  b.across_low = static_cast<Fixed>(c0 * 65536);
  b.across_high = static_cast<Fixed>(c1 * 65536);
  return b;
}

TEST(ReflowGeometryTest, BoxesOverlapOnlyWithAnArea) {
  // 0.7071: the diagonal direction.
  const Fixed h = 46341;
  struct Case {
    const char* name;
    DirectionBox a;
    DirectionBox b;
    bool overlap;
  };
  const std::vector<Case> cases = {
      {"same frame, sharing an area", Box(kFixedOne, 0, 0, 10, 0, 10, true),
       Box(kFixedOne, 0, 5, 20, 5, 20), true},
      {"same frame, touching edges", Box(kFixedOne, 0, 0, 10, 0, 10, true),
       Box(kFixedOne, 0, 10, 20, 0, 10), false},
      {"a free box turned a quarter into the other's frame",
       Box(kFixedOne, 0, 0, 10, 0, 10, true), Box(0, kFixedOne, 5, 8, -8, -5), true},
      {"the same turned box elsewhere", Box(kFixedOne, 0, 0, 10, 0, 10, true),
       Box(0, kFixedOne, 50, 58, -8, -5), false},
      // A diagonal run over the square's middle, and one past its corner.
      {"a diagonal box over a square", Box(kFixedOne, 0, 0, 10, 0, 10, true),
       Box(h, h, 6, 8, -1, 1), true},
      {"a diagonal box past a square's corner", Box(kFixedOne, 0, 0, 10, 0, 10, true),
       Box(h, h, 15, 20, -1, 1), false},
      {"an empty box", DirectionBox{}, Box(kFixedOne, 0, 0, 10, 0, 10), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DirectionBoxesOverlap(c.a, c.b), c.overlap);
  }
}

TEST(ReflowGeometryTest, RectangleBoxesTakeTheFrameOfAQuarterTurn) {
  const FixedRect r = Rect(10, 20, 110, 70);
  const DirectionBox up = RectangleBox(r, 0, kFixedOne);
  // Along +y the rectangle spans its y range; across (the normal -x) minus its x range.
  EXPECT_EQ(up.along_low, 20 << 16);
  EXPECT_EQ(up.along_high, 70 << 16);
  EXPECT_EQ(up.across_low, -110 << 16);
  EXPECT_EQ(up.across_high, -10 << 16);
  EXPECT_TRUE(up.IsFree());
  const DirectionBox slanted = RectangleBox(r, 46341, 46341);
  EXPECT_EQ(slanted.dx, kFixedOne);
  EXPECT_EQ(slanted.along_low, 10 << 16);
}

TEST(ReflowGeometryTest, ReducedVectorsKeepTheirDirection) {
  Fixed x = INT32_MIN;
  Fixed y = 0;
  const Fixed length = ReduceVectorLength(x, y);
  EXPECT_LT(x, 0);
  EXPECT_GT(x, -(90 << 16));
  EXPECT_EQ(y, 0);
  EXPECT_NEAR(length, -x, 256);
  x = 3 << 16;
  y = 4 << 16;
  EXPECT_NEAR(ReduceVectorLength(x, y), 5 << 16, 256);
  EXPECT_EQ(x, 3 << 16);
}

}  // namespace
}  // namespace scryva
