// A page of overlapping fills in every blend mode and an isolated group, drawn through the
// page painter, the blend and group stages and the band writers, beside cairo drawing the
// same scene; and the device output of the page against goldens.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/arena.h"
#include "runtime/task.h"
#include "raster/blend_formulas.h"
#include "raster/device_output.h"
#include "raster/fill_stage.h"
#include "raster/group_painter.h"
#include "raster/memory_bitmap.h"
#include "raster/packed_path.h"
#include "raster/paint_source.h"
#include "scryva_build_paths.h"
#include "tests/support/device_color_doubles.h"
#include "tests/support/engine_scope.h"
#include "tests/support/path_builder.h"
#include "tests/support/png_image.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 96;

struct Shape {
  double x0, y0, x1, y1;
  uint8_t r, g, b;
  bool half;  // alpha 0.5
  int32_t mode;
  bool in_group;
};

// Twelve cells (Normal and the eleven modes): an opaque square under two half-strength
// rectangles in the cell's mode, three deep where they overlap; then an isolated group with
// Multiply inside, over an opaque band.
std::vector<Shape> Scene() {
  std::vector<Shape> shapes;
  for (int32_t mode = 0; mode < 12; ++mode) {
    const double cx = (mode % 4) * 24.0;
    const double cy = (mode / 4) * 24.0;
    shapes.push_back({cx + 2, cy + 2, cx + 15, cy + 15, 200, 60, 40, false, kBlendNormal, false});
    shapes.push_back({cx + 8.5, cy + 6, cx + 21.5, cy + 19, 40, 120, 210, true, mode, false});
    shapes.push_back({cx + 5, cy + 11.5, cx + 18, cy + 22.5, 230, 200, 30, true, mode, false});
  }
  shapes.push_back({4, 76, 92, 92, 90, 180, 120, false, kBlendNormal, false});
  shapes.push_back({12, 78, 50, 90, 220, 100, 160, false, kBlendNormal, true});
  shapes.push_back({30, 80, 80, 94, 100, 100, 230, false, kBlendMultiply, true});
  return shapes;
}

cairo_operator_t CairoOperator(int32_t mode) {
  static constexpr cairo_operator_t kOperators[] = {
      CAIRO_OPERATOR_OVER,        CAIRO_OPERATOR_MULTIPLY,    CAIRO_OPERATOR_SCREEN,
      CAIRO_OPERATOR_OVERLAY,     CAIRO_OPERATOR_DARKEN,      CAIRO_OPERATOR_LIGHTEN,
      CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN,  CAIRO_OPERATOR_HARD_LIGHT,
      CAIRO_OPERATOR_SOFT_LIGHT,  CAIRO_OPERATOR_DIFFERENCE,  CAIRO_OPERATOR_EXCLUSION};
  return kOperators[mode];
}

// Cairo draws onto a transparent ARGB32 surface, the group pushed and painted, and the
// result is laid over white.
testing::RgbImage CairoScene() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  const std::vector<Shape> shapes = Scene();
  bool in_group = false;
  for (const Shape& s : shapes) {
    if (s.in_group && !in_group) cairo_push_group(cr);
    in_group = s.in_group;
    cairo_set_operator(cr, CairoOperator(s.mode));
    cairo_set_source_rgba(cr, s.r / 255.0, s.g / 255.0, s.b / 255.0, s.half ? 0.5 : 1.0);
    cairo_rectangle(cr, s.x0, s.y0, s.x1 - s.x0, s.y1 - s.y0);
    cairo_fill(cr);
  }
  if (in_group) {
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
  }
  cairo_surface_t* white = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* page = cairo_create(white);
  cairo_set_source_rgb(page, 1, 1, 1);
  cairo_paint(page);
  cairo_set_source_surface(page, surface, 0, 0);
  cairo_paint(page);
  cairo_surface_flush(white);
  testing::RgbImage image{kWidth, kHeight, std::vector<uint8_t>(kWidth * kHeight * 3)};
  const uint8_t* data = cairo_image_surface_get_data(white);
  const int stride = cairo_image_surface_get_stride(white);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint32_t word;
      std::memcpy(&word, data + y * stride + x * 4, 4);
      uint8_t* out = &image.pixels[(y * kWidth + x) * 3];
      out[0] = static_cast<uint8_t>(word >> 16);
      out[1] = static_cast<uint8_t>(word >> 8);
      out[2] = static_cast<uint8_t>(word);
    }
  }
  cairo_destroy(page);
  cairo_surface_destroy(white);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return image;
}

// Pixels within a pixel and a half of a shape's outline, where the two rasterisers' edge
// coverage may differ.
bool NearAnEdge(int x, int y) {
  const double cx = x + 0.5;
  const double cy = y + 0.5;
  for (const Shape& s : Scene()) {
    const bool grown = cx > s.x0 - 1.5 && cx < s.x1 + 1.5 && cy > s.y0 - 1.5 && cy < s.y1 + 1.5;
    const bool shrunk = cx > s.x0 + 1.5 && cx < s.x1 - 1.5 && cy > s.y0 + 1.5 && cy < s.y1 - 1.5;
    if (grown && !shrunk) return true;
  }
  return false;
}

std::string GoldenPath(const std::string& name) {
  return std::string(SCRYVA_SOURCE_DIR) + "/tests/raster/goldens/" + name + ".png";
}

class CompositeSceneTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  void Fill(GroupPainter& painter, const Shape& s) {
    PackedPath path(arena(), 8);
    testing::PathBuilder(path).Rect(s.x0, s.y0, s.x1, s.y1);
    const uint8_t colour[3] = {s.r, s.g, s.b};
    FillPathInto(ctx(), painter, path.begin(), path.end(), kIdentityMatrix, false, colour,
                 s.half ? kFixedHalf : kFixedOne, s.mode);
  }

  // The scene drawn and written into a bitmap of each kind.
  void Draw(std::vector<MemoryBitmap*> targets) {
    testing::RunInEngine(ctx(), [&] {
      ArenaCheckpoint checkpoint(arena());
      const PaintExtent extent = MakePaintExtent({0, 0, kWidth, kHeight});
      GroupPainter* page = CreatePageGroupPainter(ctx(), extent, *rgb);
      GroupPainter* group = nullptr;
      for (const Shape& s : Scene()) {
        if (s.in_group && group == nullptr) {
          group = CreateGroupPainter(ctx(), *page, MakePaintExtent({10, 74, 86, 96}), true,
                                     kBlendNormal);
        }
        Fill(s.in_group ? *group : *page, s);
      }
      ComposeGroupInto(ctx(), *group, *page, kBlendNormal, kFixedOne);
      for (MemoryBitmap* bitmap : targets) {
        DrawBufferToTarget(bitmap->Target(), ctx(), {}, extent, nullptr, {},
                           *page->ResultSource(extent), 0);
      }
    });
  }

  static testing::RgbImage ToImage(const MemoryBitmap& bitmap) {
    testing::RgbImage image{kWidth, kHeight, std::vector<uint8_t>(kWidth * kHeight * 3)};
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const RgbColor c = bitmap.ColorAt(x, y);
        uint8_t* out = &image.pixels[(y * kWidth + x) * 3];
        out[0] = c.red;
        out[1] = c.green;
        out[2] = c.blue;
      }
    }
    return image;
  }

  testing::TestEngine engine;
  CountedHandle<testing::DeviceColorSpaceDouble> rgb =
      MakeCounted<testing::DeviceColorSpaceDouble>(engine.Context(), engine.Context(),
                                                   testing::DeviceFamily::kRgb);
};

TEST_F(CompositeSceneTest, MatchesCairoAwayFromEdges) {
  MemoryBitmap bitmap(kRasterBgrx32, kWidth, kHeight);
  Draw({&bitmap});
  const testing::RgbImage ours = ToImage(bitmap);
  const testing::RgbImage theirs = CairoScene();
  if (const char* dir = std::getenv("SCRYVA_GOLDEN_SHEET")) {
    WriteRgbPng(std::string(dir) + "/composite_scene_cairo.png", theirs);
    WriteRgbPng(std::string(dir) + "/composite_scene_ours.png", ours);
  }
  int worst = 0;
  int compared = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (NearAnEdge(x, y)) continue;
      ++compared;
      for (int k = 0; k < 3; ++k) {
        const int i = (y * kWidth + x) * 3 + k;
        const int d = std::abs(ours.pixels[i] - theirs.pixels[i]);
        worst = std::max(worst, d);
        EXPECT_LE(d, 3) << "pixel " << x << "," << y << " channel " << k << " ours "
                        << int{ours.pixels[i]} << " cairo " << int{theirs.pixels[i]};
      }
    }
  }
  EXPECT_GT(compared, kWidth * kHeight / 3);
  RecordProperty("worst_channel_difference", worst);
}

TEST_F(CompositeSceneTest, DeviceKindsMatchTheirGoldens) {
  MemoryBitmap rgb565(kRasterRgb565, kWidth, kHeight);
  MemoryBitmap bgr24(kRasterBgr24, kWidth, kHeight);
  MemoryBitmap bgrx32(kRasterBgrx32, kWidth, kHeight);
  Draw({&rgb565, &bgr24, &bgrx32});
  const std::pair<const char*, MemoryBitmap*> kinds[] = {
      {"composite_scene_rgb565", &rgb565},
      {"composite_scene_bgr24", &bgr24},
      {"composite_scene_bgrx32", &bgrx32}};
  for (const auto& [name, bitmap] : kinds) {
    const testing::RgbImage image = ToImage(*bitmap);
    if (std::getenv("SCRYVA_WRITE_GOLDENS") != nullptr) {
      ASSERT_TRUE(WriteRgbPng(GoldenPath(name), image));
    }
    const std::optional<testing::RgbImage> golden = testing::ReadRgbPng(GoldenPath(name));
    ASSERT_TRUE(golden.has_value()) << name;
    EXPECT_EQ(golden->width, kWidth);
    EXPECT_TRUE(golden->pixels == image.pixels) << name;
  }
}

}  // namespace
}  // namespace scryva
