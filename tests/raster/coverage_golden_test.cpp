// Coverage images that were looked at and kept: a star rotated by 30 degrees under both fill
// rules on both grids, a circle, and hairlines. SCRYVA_WRITE_GOLDENS=1 rewrites them (look at
// them before committing).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster/coverage_source.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "scryva_build_paths.h"
#include "tests/support/coverage_raster.h"
#include "tests/support/path_builder.h"
#include "tests/support/png_image.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::GrayImage;
using testing::PathBuilder;
using testing::ToFixed;

constexpr int kSize = 64;

std::string GoldenPath(const std::string& name) {
  return std::string(SCRYVA_SOURCE_DIR) + "/tests/raster/goldens/" + name + ".png";
}

// With SCRYVA_GOLDEN_SHEET=DIR, an enlarged picture of ours beside the reference's (cairo's
// fill of the same path, or nothing) is written to DIR for looking at.
void WriteSheet(const std::string& name, const std::vector<uint8_t>& ours,
                const std::vector<uint8_t>& reference) {
  const char* dir = std::getenv("SCRYVA_GOLDEN_SHEET");
  if (dir == nullptr) return;
  constexpr int kScale = 6;
  const int panels = reference.empty() ? 1 : 2;
  GrayImage sheet{(kSize * kScale + 8) * panels, kSize * kScale, {}};
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height, 160);
  for (int p = 0; p < panels; ++p) {
    const std::vector<uint8_t>& source = p == 0 ? ours : reference;
    for (int y = 0; y < sheet.height; ++y) {
      for (int x = 0; x < kSize * kScale; ++x) {
        sheet.pixels[static_cast<size_t>(y) * sheet.width + p * (kSize * kScale + 8) + x] =
            static_cast<uint8_t>(255 - source[(y / kScale) * kSize + x / kScale]);
      }
    }
  }
  testing::WriteGrayPng(std::string(dir) + "/" + name + ".png", sheet);
}

void CheckGolden(const std::string& name, const std::vector<uint8_t>& pixels,
                 const std::vector<uint8_t>& reference = {}) {
  WriteSheet(name, pixels, reference);
  const GrayImage image{kSize, kSize, pixels};
  const char* write = std::getenv("SCRYVA_WRITE_GOLDENS");
  if (write != nullptr && std::string(write) == "1") {
    ASSERT_TRUE(testing::WriteGrayPng(GoldenPath(name), image)) << name;
    return;
  }
  const std::optional<GrayImage> golden = testing::ReadGrayPng(GoldenPath(name));
  ASSERT_TRUE(golden.has_value()) << "missing golden " << name;
  ASSERT_EQ(golden->width, kSize);
  ASSERT_EQ(golden->height, kSize);
  int differing = 0;
  for (size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != golden->pixels[i];
  EXPECT_EQ(differing, 0) << name;
}

class CoverageGoldenTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }
  testing::TestEngine engine;
};

// A five-pointed star drawn as one self-crossing pentagon around the origin.
PathBuilder& Star(PathBuilder& builder, double radius) {
  for (int k = 0; k < 5; ++k) {
    const double angle = k * 4 * M_PI / 5;
    const double x = radius * std::sin(angle);
    const double y = -radius * std::cos(angle);
    if (k == 0) {
      builder.Move(x, y);
    } else {
      builder.Line(x, y);
    }
  }
  return builder.Close();
}

TEST_F(CoverageGoldenTest, StarAtThirtyDegrees) {
  PackedPath path(arena(), 10);
  PathBuilder builder(path);
  Star(builder, 28);
  const double r = 30 * M_PI / 180;
  const FixedMatrix m{ToFixed(std::cos(r)), ToFixed(std::sin(r)), ToFixed(-std::sin(r)),
                      ToFixed(std::cos(r)), 32 * kFixedOne, 33 * kFixedOne};
  const PaintExtent extent = MakePaintExtent({0, 0, kSize, kSize});
  for (bool even_odd : {false, true}) {
    ArenaCheckpoint checkpoint(arena());
    const std::string rule = even_odd ? "evenodd" : "nonzero";
    CoverageSource* fill =
        CreatePathCoverage(ctx(), extent, path.begin(), path.end(), m, nullptr, even_odd,
                           kGridPath);
    const std::vector<uint8_t> cairo =
        testing::CairoFill(kSize, kSize, testing::ReferenceOps(path, m), even_odd);
    CheckGolden("star30_path_" + rule, testing::DrainCoverage(*fill, extent.rect), cairo);
    CoverageSource* glyph =
        CreateGlyphCoverage(ctx(), extent, builder.Wide(), m, nullptr, even_odd);
    CheckGolden("star30_glyph_" + rule, testing::DrainCoverage(*glyph, extent.rect), cairo);
  }
}

TEST_F(CoverageGoldenTest, Circle) {
  PackedPath path(arena(), 16);
  // Four cubic quarters; k places the control points on the tangents.
  const double k = 0.5523 * 25;
  PathBuilder(path)
      .Move(57, 32)
      .Curve(57, 32 + k, 32 + k, 57, 32, 57)
      .Curve(32 - k, 57, 7, 32 + k, 7, 32)
      .Curve(7, 32 - k, 32 - k, 7, 32, 7)
      .Curve(32 + k, 7, 57, 32 - k, 57, 32)
      .Close();
  ArenaCheckpoint checkpoint(arena());
  const PaintExtent extent = MakePaintExtent({0, 0, kSize, kSize});
  CoverageSource* fill = CreatePathCoverage(ctx(), extent, path.begin(), path.end(),
                                            kIdentityMatrix, nullptr, false, kGridPath);
  CheckGolden("circle_path", testing::DrainCoverage(*fill, extent.rect),
              testing::CairoFill(kSize, kSize, testing::ReferenceOps(path), false));
}

TEST_F(CoverageGoldenTest, Hairlines) {
  PackedPath path(arena(), 16);
  PathBuilder builder(path);
  // A fan of lines from one corner, a near-horizontal line, and an unclosed triangle whose
  // third side must not appear.
  for (int i = 0; i <= 6; ++i) builder.Move(2, 2).Line(2 + 10 * i, 40 - 6 * i);
  builder.Move(3, 50.3).Line(60, 53.7);
  builder.Move(40, 8).Line(60, 8).Line(60, 30);
  ArenaCheckpoint checkpoint(arena());
  const PaintExtent extent = MakePaintExtent({0, 0, kSize, kSize});
  CoverageSource* lines = CreateHairlineCoverage(ctx(), extent, path.begin(), path.end(),
                                                 kIdentityMatrix, nullptr);
  const std::vector<uint8_t> pixels = testing::DrainCoverage(*lines, extent.rect);
  EXPECT_EQ(pixels[19 * kSize + 50], 0);  // on the missing side of the triangle
  CheckGolden("hairlines", pixels);
}

}  // namespace
}  // namespace scryva
