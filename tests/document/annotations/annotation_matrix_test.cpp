// Where an appearance lands on its rectangle: the fit of its box, NoZoom and NoRotate.

#include "document/annotations/annotation_matrix.h"

#include <gtest/gtest.h>

#include "document/annotations/annotation_flags.h"
#include "runtime/engine_error.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

const FixedRect kRect{F(10), F(20), F(50), F(60)};
const FixedRect kBox{0, 0, F(10), F(10)};
// 72 dpi, y down, over a 100-unit high picture.
const FixedMatrix kPage{F(1), 0, 0, F(-1), 0, F(100)};

FixedRect Placed(const FixedMatrix& m) { return TransformRectBounds(kBox, m); }

class AnnotationMatrixTest : public ::testing::Test {
 protected:
  std::optional<FixedMatrix> Adjust(int32_t flags, const FixedMatrix& matrix,
                                    const FixedMatrix& orientation, const FixedMatrix& page,
                                    const FixedRect& box = kBox) {
    return AdjustAnnotationMatrix(engine_.Context(), flags, kRect, matrix, box, orientation, page);
  }

  testing::TestEngine engine_;
};

TEST_F(AnnotationMatrixTest, BoxFillsTheRectangle) {
  const auto m = Adjust(0, kIdentityMatrix, kIdentityMatrix, kPage);
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, (FixedMatrix{F(4), 0, 0, F(4), F(10), F(20)}));
  // The box's own matrix comes first; the fit takes the bounds of the box under it.
  const auto turned = Adjust(0, {0, F(1), F(-1), 0, 0, 0}, kIdentityMatrix, kPage);
  ASSERT_TRUE(turned);
  EXPECT_EQ(Placed(*turned), kRect);
}

TEST_F(AnnotationMatrixTest, FlattenedBoxHasNoFit) {
  EXPECT_FALSE(Adjust(0, {0, 0, 0, F(1), 0, 0}, kIdentityMatrix, kPage));
  EXPECT_FALSE(Adjust(0, {F(1), 0, 0, 0, 0, 0}, kIdentityMatrix, kPage));
}

TEST_F(AnnotationMatrixTest, NoZoomShrinksAboutTheUpperLeftCornerOnlyWhenEnlarged) {
  const FixedMatrix twice{F(2), 0, 0, F(-2), 0, F(200)};
  const auto zoomed = Adjust(kAnnotationNoZoom, kIdentityMatrix, kIdentityMatrix, twice);
  ASSERT_TRUE(zoomed);
  // The upper-left quarter of the rectangle: x 10..30, y 40..60.
  EXPECT_EQ(Placed(*zoomed), (FixedRect{F(10), F(40), F(30), F(60)}));
  const FixedMatrix half{F(0.5), 0, 0, F(-0.5), 0, F(50)};
  const auto reduced = Adjust(kAnnotationNoZoom, kIdentityMatrix, kIdentityMatrix, half);
  ASSERT_TRUE(reduced);
  EXPECT_EQ(Placed(*reduced), kRect);
  // Without the flag the zoom changes nothing.
  EXPECT_EQ(Placed(*Adjust(0, kIdentityMatrix, kIdentityMatrix, twice)), kRect);
}

TEST_F(AnnotationMatrixTest, NoRotateTurnsBackAboutTheUpperLeftCorner) {
  // A view turned clockwise by 90 degrees: the page's x axis runs down the screen.
  const FixedMatrix quarter = RotateMatrixBefore(90, kIdentityMatrix);
  const FixedMatrix turned_page{0, F(1), F(1), 0, 0, 0};
  const auto turned = Adjust(kAnnotationNoRotate, kIdentityMatrix, quarter, turned_page);
  ASSERT_TRUE(turned);
  // Turned by 90 degrees against the view (counterclockwise on the screen, which is
  // counterclockwise on the page too) about the corner (10, 60): the box's x axis runs up the
  // page, its y axis to the left.
  EXPECT_EQ(TransformPoint(*turned, {0, F(10)}), (FixedPoint{F(10), F(60)}));
  EXPECT_EQ(TransformPoint(*turned, {F(10), F(10)}), (FixedPoint{F(10), F(100)}));
  EXPECT_EQ(TransformPoint(*turned, {0, 0}), (FixedPoint{F(50), F(60)}));
  // On the screen the box reads upright: x to the right, y up (device y runs down).
  const FixedMatrix shown = ConcatMatrix(*turned, turned_page);
  EXPECT_GT(shown.a, 0);
  EXPECT_EQ(shown.b, 0);
  EXPECT_EQ(shown.c, 0);
  EXPECT_LT(shown.d, 0);
  // At rotation 0 the matrix is unchanged; at 180 the box is turned by half a turn.
  EXPECT_EQ(*Adjust(kAnnotationNoRotate, kIdentityMatrix, kIdentityMatrix, kPage),
            *Adjust(0, kIdentityMatrix, kIdentityMatrix, kPage));
  const auto half = Adjust(kAnnotationNoRotate, kIdentityMatrix,
                           RotateMatrixBefore(180, kIdentityMatrix), kPage);
  ASSERT_TRUE(half);
  EXPECT_EQ(TransformPoint(*half, {F(10), 0}), (FixedPoint{F(-30), F(100)}));
}

TEST_F(AnnotationMatrixTest, SingularTurnIsMalformed) {
  const FixedMatrix singular{F(1), F(1), F(1), F(1), 0, 0};
  EXPECT_RUNTIME_ERROR(engine_.Context(),
                       Adjust(kAnnotationNoRotate, kIdentityMatrix, singular, kPage), kMalformed);
}

}  // namespace
}  // namespace scryva
