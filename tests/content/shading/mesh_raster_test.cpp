// The Gouraud triangle filler: conservative coverage of thin and flat triangles, colours at
// the vertices and across clipped spans, and the depth test that never leaves its rectangle.

#include "content/shading/mesh_raster.h"

#include <gtest/gtest.h>

#include "tests/content/shading/mesh_test_support.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::ByteColors;
using testing::Painted;
using testing::PaintedCount;
using testing::Vertex;

class MeshRasterTest : public ::testing::Test {
 protected:
  MeshRaster& Raster(const IntRect& area) {
    raster = std::make_unique<MeshRaster>(engine.Context(), area, 1, 1, colors);
    return *raster;
  }
  int Byte(int x, int y) const { return raster->PixelAt(x, y)[0]; }

  testing::TestEngine engine;
  ByteColors colors;
  std::unique_ptr<MeshRaster> raster;
};

// Three vertices in one pixel row: the edges are stretched to an eighth of a pixel, so that
// row and no other is painted.
TEST_F(MeshRasterTest, ATriangleWithinOneRowPaintsThatRow) {
  for (double y : {5.3, 5.0, 5.95}) {
    MeshRaster& r = Raster({0, 0, 30, 12});
    r.PaintTriangle(Vertex(2, y), Vertex(20, y), Vertex(11, y), nullptr);
    for (int row = 0; row < 12; ++row) {
      for (int x = 0; x < 30; ++x) {
        const bool expected = row == 5 && x >= 2 && x < 20;
        ASSERT_EQ(Painted(r, x, row), expected) << y << ": " << x << "," << row;
      }
    }
  }
}

// Collinear vertices still paint the pixels the segment passes through.
TEST_F(MeshRasterTest, AZeroAreaTrianglePaintsWhatItTouches) {
  MeshRaster& r = Raster({0, 0, 24, 24});
  r.PaintTriangle(Vertex(2.5, 2.5), Vertex(10.5, 10.5), Vertex(18.5, 18.5), nullptr);
  for (int k = 2; k <= 18; ++k) EXPECT_TRUE(Painted(r, k, k)) << k;
  EXPECT_FALSE(Painted(r, 10, 2));
  EXPECT_FALSE(Painted(r, 2, 10));
  EXPECT_LE(PaintedCount(r), 3 * 17);
}

TEST_F(MeshRasterTest, VertexColoursAreExactAtTheVertices) {
  MeshRaster& r = Raster({0, 0, 40, 40});
  r.PaintTriangle(Vertex(0, 0, 0.2), Vertex(32, 0, 1.0), Vertex(0, 32, 0.6), nullptr);
  EXPECT_EQ(Byte(0, 0), 51);
  EXPECT_EQ(Byte(31, 0), 255);
  EXPECT_NEAR(Byte(0, 31), 153, 3);  // the last row ends one pixel above the vertex
  // Linear in between, in steps of a 31st from the first column to the last.
  EXPECT_NEAR(Byte(16, 0), (0.2 + 0.8 * 16 / 31) * 255, 1);
}

// A span clipped at the area's left edge starts with the colour it has there.
TEST_F(MeshRasterTest, ClippedSpansKeepTheirGradient) {
  MeshRaster& r = Raster({10, 5, 50, 15});
  r.PaintQuad(Vertex(-90, 0, 0), Vertex(110, 0, 1), Vertex(110, 20, 1), Vertex(-90, 20, 0),
              nullptr);
  for (int x = 10; x < 50; x += 7) {
    EXPECT_NEAR(Byte(x, 8), (x + 90.5) / 200 * 255, 1.5) << x;
  }
  EXPECT_EQ(PaintedCount(r), 40 * 10);
}

// A page drawn in pieces (a scroll's strip beside what was drawn before) must not show where
// one piece ends: a span cut at the area's left edge gives every pixel it gives uncut.
TEST_F(MeshRasterTest, AnAreaCutAnywhereGivesTheSamePixels) {
  const auto paint = [&](MeshRaster& r) {
    r.PaintTriangle(Vertex(1.3, 0.2, 0.05), Vertex(58.7, 3.1, 0.93), Vertex(7.9, 19.6, 0.41),
                    nullptr);
  };
  MeshRaster& whole = Raster({0, 0, 60, 20});
  paint(whole);
  for (int32_t cut : {3, 10, 17, 29, 44}) {
    MeshRaster part(engine.Context(), {cut, 0, 60, 20}, 1, 1, colors);
    paint(part);
    int differing = 0;
    for (int32_t y = 0; y < 20; ++y) {
      for (int32_t x = cut; x < 60; ++x) {
        if (Painted(part, x, y) != Painted(whole, x, y) ||
            part.PixelAt(x, y)[0] != whole.PixelAt(x, y)[0]) {
          ++differing;
        }
      }
    }
    EXPECT_EQ(differing, 0) << "cut at " << cut;
  }
}

// Inside the depth rectangle the nearer (larger) depth wins; outside it every triangle paints,
// and nothing is read or written beyond the rectangle (the sanitizers watch).
TEST_F(MeshRasterTest, TheDepthTestStaysInsideItsRectangle) {
  MeshRaster& r = Raster({0, 0, 30, 30});
  r.UseDepthBuffer({10, 10, 20, 20});
  r.PaintQuad(Vertex(0, 0, 1.0, 1.0), Vertex(30, 0, 1.0, 1.0), Vertex(30, 30, 1.0, 1.0),
              Vertex(0, 30, 1.0, 1.0), nullptr);
  r.PaintQuad(Vertex(-5, -5, 0, 0.5), Vertex(35, -5, 0, 0.5), Vertex(35, 35, 0, 0.5),
              Vertex(-5, 35, 0, 0.5), nullptr);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
      ASSERT_EQ(Byte(x, y), inside ? 255 : 0) << x << "," << y;
    }
  }
  // A depth rectangle reaching past the area is clipped to it.
  r.UseDepthBuffer({-100, -100, 100, 100});
  r.PaintTriangle(Vertex(-50, -50, 1, 1), Vertex(80, -50, 1, 1), Vertex(-50, 80, 1, 1), nullptr);
  EXPECT_EQ(Byte(0, 0), 255);
}

TEST_F(MeshRasterTest, TrianglesOutsideTheAreaPaintNothing) {
  MeshRaster& r = Raster({0, 0, 20, 20});
  r.PaintTriangle(Vertex(-30, 2), Vertex(-10, 2), Vertex(-20, 18), nullptr);
  r.PaintTriangle(Vertex(2, 25), Vertex(18, 25), Vertex(10, 40), nullptr);
  r.PaintTriangle(Vertex(-32000, -32000), Vertex(32000, -32000), Vertex(0, -31000), nullptr);
  EXPECT_EQ(PaintedCount(r), 0);
  EXPECT_EQ(r.TrianglesDrawn(), 3);
}

}  // namespace
}  // namespace scryva
