// Mesh and patch shadings painted through the page renderer into a 100 x 100 sRGB page at
// 72 dpi: the builders read the dictionary and stream, convert Indexed colours, run the
// function set, and their buffer is composited where the mesh painted.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "colour/icc/builtin_profiles.h"
#include "content/render/page_renderer.h"
#include "content/render/render_page_content.h"
#include "raster/group_painter.h"
#include "raster/plane_records.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/content/shading/mesh_test_support.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::BitWriter;
using testing::PageSpec;

using testing::RenderedPage;
using testing::Rgb;

bool Near(Rgb c, Rgb want, int tolerance) {
  return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
         std::abs(c.b - want.b) <= tolerance;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A page whose sh paints mesh stream 5.
PageSpec MeshPage(const std::string& dictionary, const std::vector<uint8_t>& data) {
  PageSpec spec;
  spec.resources = "<< /Shading << /Sh 5 0 R >> >>";
  spec.streams[5] = {dictionary, Text(data)};
  spec.content = "/Sh sh";
  return spec;
}

class MeshShadingRenderTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  // A page filled by one free-form triangle of RGB vertices (x, y, r, g, b; 8 bits each).
  PageSpec FreeFormTriangle(const int (&vertices)[3][5]) {
    BitWriter w;
    for (const auto& v : vertices) {
      w.Put(0, 8);
      for (int k : v) w.Put(static_cast<uint64_t>(k), 8);
    }
    return MeshPage("<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 "
                    "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 1 0 1 0 1] >>",
                    w.Bytes());
  }
  testing::TestEngine engine;
};

TEST_F(MeshShadingRenderTest, AFreeFormTriangleShowsItsVertexColours) {
  RenderedPage page(ctx(), FreeFormTriangle({{10, 10, 255, 0, 0}, {90, 10, 0, 255, 0}, {10, 90, 0, 0, 255}}));
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.notifier.counts[3], 0);
  EXPECT_TRUE(Near(page.User(10, 10), {255, 0, 0}, 12));
  EXPECT_TRUE(Near(page.User(88, 10), {0, 255, 0}, 12));
  EXPECT_TRUE(Near(page.User(10, 88), {0, 0, 255}, 12));
  EXPECT_EQ(page.User(80, 80), (Rgb{255, 255, 255}));
  EXPECT_EQ(page.User(5, 50), (Rgb{255, 255, 255}));
}

// Red is the same at every vertex: pixels whose first component matches their neighbour's
// still take their own green and blue.
TEST_F(MeshShadingRenderTest, PixelsSharingTheFirstComponentKeepTheirOwnColours) {
  RenderedPage page(ctx(), FreeFormTriangle({{10, 10, 255, 0, 0}, {90, 10, 255, 0, 255}, {10, 90, 255, 255, 0}}));
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(Near(page.User(12, 12), {255, 0, 0}, 12));
  EXPECT_TRUE(Near(page.User(80, 12), {255, 0, 223}, 12));
  EXPECT_TRUE(Near(page.User(12, 80), {255, 223, 0}, 12));
  EXPECT_TRUE(Near(page.User(40, 40), {255, 96, 96}, 12));
}

// Indexed corner colours are converted once per corner, then blended in RGB: the middle of a
// red-to-blue patch is purple, never the colour of a blended index.
TEST_F(MeshShadingRenderTest, AnIndexedCoonsPatchBlendsConvertedColours) {
  BitWriter w;
  w.Put(0, 8);
  const int grid[12][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2},
                           {3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}};
  for (const auto& g : grid) {
    w.Put(static_cast<uint64_t>(20 + g[0] * 20), 8);
    w.Put(static_cast<uint64_t>(20 + g[1] * 20), 8);
  }
  for (int index : {0, 0, 2, 2}) w.Put(static_cast<uint64_t>(index), 8);
  RenderedPage page(ctx(), MeshPage("<< /ShadingType 6 /ColorSpace [/Indexed /DeviceRGB 2 "
                                    "<ff0000 00ff00 0000ff>] /BitsPerCoordinate 8 "
                                    "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 255] >>",
                                    w.Bytes()));
  ASSERT_FALSE(page.error);
  // c0 and c1 (index 0, red) along the first row u = 0 at y = 20; c2, c3 (blue) at y = 80.
  EXPECT_TRUE(Near(page.User(50, 21), {255, 0, 0}, 30));
  EXPECT_TRUE(Near(page.User(50, 78), {0, 0, 255}, 30));
  const Rgb middle = page.User(50, 50);
  EXPECT_GT(middle.r, 80);
  EXPECT_GT(middle.b, 80);
  EXPECT_LT(middle.g, 40);
}

// A lattice with a colour function, as a shading pattern filling the page.
TEST_F(MeshShadingRenderTest, ALatticeWithAFunctionPaintsAsAPattern) {
  BitWriter w;
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      w.Put(static_cast<uint64_t>(column * 100), 8);
      w.Put(static_cast<uint64_t>(row * 100), 8);
      w.Put(static_cast<uint64_t>(column * 255), 8);
    }
  }
  PageSpec spec;
  spec.resources = "<< /Pattern << /P0 6 0 R >> >>";
  spec.streams[5] = {"<< /ShadingType 5 /ColorSpace /DeviceRGB /VerticesPerRow 2 "
                     "/BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 255 0 255 0 1] "
                     "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
                     Text(w.Bytes())};
  spec.objects[6] = "<< /PatternType 2 /Shading 5 0 R >>";
  spec.content = "/Pattern cs /P0 scn 0 0 100 100 re f";
  RenderedPage page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(Near(page.User(1, 50), {255, 0, 0}, 12));
  EXPECT_TRUE(Near(page.User(98, 50), {0, 0, 255}, 12));
  const Rgb middle = page.User(50, 50);
  EXPECT_NEAR(middle.r, 127, 20);
  EXPECT_NEAR(middle.b, 127, 20);
}

}  // namespace
}  // namespace scryva
