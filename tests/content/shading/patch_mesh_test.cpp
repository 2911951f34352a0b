// Patch meshes: reading patches with shared edges, the Coons-to-tensor conversion, and the
// subdivision: bilinear colours, no gaps between neighbours, folds drawn with the larger v on
// top, pieces outside the area never split, and a bounded depth.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "content/shading/patch_decoder.h"
#include "content/shading/patch_painter.h"
#include "tests/content/shading/mesh_test_support.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"
#include "runtime/task_handle.h"

namespace scryva {
namespace {

using testing::BitWriter;
using testing::ByteColors;
using testing::Painted;
using testing::PaintedCount;
using testing::StreamOver;

constexpr double kCoordinateRange = 64.0;

// 16-bit coordinates over Decode [0 64], 8-bit components over [0 1], 8-bit flags.
MeshStreamLayout PatchLayout() {
  MeshStreamLayout layout;
  layout.bits_per_coordinate = 16;
  layout.bits_per_component = 8;
  layout.bits_per_flag = 8;
  layout.decode[1] = static_cast<Fixed>(kCoordinateRange * 65536);
  layout.decode[3] = static_cast<Fixed>(kCoordinateRange * 65536);
  layout.decode[5] = kFixedOne;
  return layout;
}

struct Point {
  double x, y;
};

void PutCoordinate(BitWriter& w, double v) {
  // Widths of 16 bits keep 15: the low bit is dropped.
  w.Put(static_cast<uint64_t>(std::lround(v / kCoordinateRange * 32767)) << 1, 16);
}

void PutPatch(BitWriter& w, int flag, const std::vector<Point>& points,
              const std::vector<double>& colors) {
  w.Put(static_cast<uint64_t>(flag), 8);
  for (const Point& p : points) {
    PutCoordinate(w, p.x);
    PutCoordinate(w, p.y);
  }
  for (double c : colors) w.Put(static_cast<uint64_t>(std::lround(c * 255)), 8);
  w.Align();
}

// The twelve boundary points of the square [x0, x0 + size] x [y0, y0 + size] in Coons stream
// order, with u running down and v running right.
std::vector<Point> SquareBoundary(double x0, double y0, double size) {
  const double t = size / 3;
  return {{x0, y0},          {x0 + t, y0},          {x0 + 2 * t, y0},       {x0 + size, y0},
          {x0 + size, y0 + t}, {x0 + size, y0 + 2 * t}, {x0 + size, y0 + size}, {x0 + 2 * t, y0 + size},
          {x0 + t, y0 + size}, {x0, y0 + size},      {x0, y0 + 2 * t},      {x0, y0 + t}};
}

class PatchMeshTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  MeshRaster& Raster(const IntRect& area) {
    raster = std::make_unique<MeshRaster>(ctx(), area, 1, 1, colors);
    return *raster;
  }
  // Reads every patch of a Coons stream and draws it; the splits made.
  int64_t DrawCoons(const std::vector<uint8_t>& bytes) {
    PatchPainter painter(ctx(), *raster);
    testing::RunInEngine(ctx(), [&] {
      auto stream = StreamOver(ctx(), bytes);
      PatchDecoder decoder(*stream, PatchLayout(), /*tensor=*/false);
      PatchRecord record;
      while (decoder.ReadPatch(record, 1)) {
        TensorPatch tensor;
        ConvertCoonsToTensor(tensor, record);
        painter.RenderPatch(tensor, record, FixedMatrix{});
      }
    });
    return painter.Splits();
  }
  int Byte(int x, int y) const { return raster->PixelAt(x, y)[0]; }

  testing::TestEngine engine;
  ByteColors colors;
  std::unique_ptr<MeshRaster> raster;
};

// Corner colours saddle-shaped (the largest twist): the pieces are split until the twist is
// small. Pixels take the colours of edge crossings, not of their centres, so every pixel is
// held to the bilinear colours within one pixel of it; the corner colours themselves appear
// exactly.
TEST_F(PatchMeshTest, ACoonsSquareIsBilinearBetweenItsCorners) {
  Raster({0, 0, 20, 20});
  BitWriter w;
  PutPatch(w, 0, SquareBoundary(0, 0, 10), {0.0, 1.0, 0.0, 1.0});
  EXPECT_GT(DrawCoons(w.Bytes()), 0);
  // c0 at p00 (0, 0), c1 at p03 (10, 0), c2 at p33 (10, 10), c3 at p30 (0, 10).
  const auto bilinear = [](double x, double y) {
    const double u = std::clamp(y / 10, 0.0, 1.0);
    const double v = std::clamp(x / 10, 0.0, 1.0);
    return 255 * (v * (1 - u) + (1 - v) * u);
  };
  int lowest = 255;
  int highest = 0;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      ASSERT_TRUE(Painted(*raster, x, y)) << x << "," << y;
      double lo = 255;
      double hi = 0;
      for (double sy = y - 1; sy <= y + 2; sy += 0.25) {
        for (double sx = x - 1; sx <= x + 2; sx += 0.25) {
          lo = std::min(lo, bilinear(sx, sy));
          hi = std::max(hi, bilinear(sx, sy));
        }
      }
      EXPECT_GE(Byte(x, y), lo - 2) << x << "," << y;
      EXPECT_LE(Byte(x, y), hi + 2) << x << "," << y;
      lowest = std::min(lowest, Byte(x, y));
      highest = std::max(highest, Byte(x, y));
    }
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 255);
  EXPECT_FALSE(Painted(*raster, 12, 5));
  EXPECT_FALSE(Painted(*raster, 5, 12));
}

// A second patch continuing from the first's right edge (flag 1) along a curved edge: no
// pixel between them stays unpainted.
TEST_F(PatchMeshTest, PatchesSharingAnEdgeLeaveNoGap) {
  Raster({0, 0, 40, 30});
  std::vector<Point> first = SquareBoundary(2, 2, 12);
  // Bend the shared edge p03..p33 (stream points 3 to 6).
  first[3] = {14.3, 2};
  first[4] = {19.7, 6.1};
  first[5] = {9.2, 10.3};
  first[6] = {14.6, 14};
  BitWriter w;
  PutPatch(w, 0, first, {0, 0.3, 0.6, 0.9});
  // The rest of the second patch: p13 p23 p33 p32 p31 p30 p20 p10 of its own grid.
  PutPatch(w, 1,
           {{18.1, 14}, {22.3, 14}, {26.2, 14}, {26.2, 10}, {26.2, 6}, {26.2, 2}, {22.3, 2}, {18.1, 2}},
           {0.1, 0.5});
  DrawCoons(w.Bytes());
  for (int y = 3; y < 13; ++y) {
    for (int x = 3; x < 25; ++x) ASSERT_TRUE(Painted(*raster, x, y)) << x << "," << y;
  }
}

// The surface folds along u while v grows to the right; at a pixel covered twice the layer
// with the larger v shows, though the other layer is drawn later.
TEST_F(PatchMeshTest, AFoldedPatchShowsItsLargerVOnTop) {
  Raster({0, 0, 40, 40});
  TensorPatch tensor;
  const double ys[4] = {0, 40, 40, 0};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      tensor.x[4 * i + j] = static_cast<Fixed>((20.0 * j / 3 + 10.0 * i / 3) * 65536);
      tensor.y[4 * i + j] = static_cast<Fixed>(ys[i] * 65536);
    }
  }
  PatchRecord record;
  record.colors[0][0] = 0;
  record.colors[1][0] = kFixedOne;
  record.colors[2][0] = kFixedOne;
  record.colors[3][0] = 0;
  PatchPainter painter(ctx(), *raster);
  testing::RunInEngine(ctx(), [&] { painter.RenderPatch(tensor, record, FixedMatrix{}); });
  // At (15.5, 20.5): u = 0.21 with v = 0.64, and u = 0.79 with v = 0.36.
  EXPECT_NEAR(Byte(15, 20), 0.64 * 255, 15);
}

TEST_F(PatchMeshTest, APatchOutsideTheAreaIsNotSubdivided) {
  Raster({0, 0, 20, 20});
  BitWriter w;
  PutPatch(w, 0, SquareBoundary(30, 30, 20), {0, 1, 0, 1});
  EXPECT_EQ(DrawCoons(w.Bytes()), 0);
  EXPECT_EQ(PaintedCount(*raster), 0);
  EXPECT_EQ(raster->TrianglesDrawn(), 0);
}

// Points that stay far apart however often they are halved: the depth cap ends the
// subdivision, and the part inside the area is covered.
TEST_F(PatchMeshTest, SubdivisionStopsAtTheDepthCap) {
  Raster({0, 0, 16, 16});
  TensorPatch tensor;
  for (int i = 0; i < 16; ++i) {
    tensor.x[i] = ((i % 4) * 10000 - 15000) * 65536;
    tensor.y[i] = ((i / 4) * 10000 - 15000) * 65536;
  }
  PatchRecord record;
  record.colors[1][0] = kFixedOne;
  record.colors[3][0] = kFixedOne;
  PatchPainter painter(ctx(), *raster);
  testing::RunInEngine(ctx(), [&] { painter.RenderPatch(tensor, record, FixedMatrix{}); });
  EXPECT_LT(painter.Splits(), int64_t{1} << PatchPainter::kMaxDepth);
  EXPECT_EQ(PaintedCount(*raster), 16 * 16);
}

// On the smallest worker stack the deep subdivision either finishes or stops with code 4
// before the stack runs out; it never faults.
TEST_F(PatchMeshTest, DeepSubdivisionOnASmallStackEndsCleanly) {
  ctx().Scheduler().SetStackScale(2);
  Raster({0, 0, 16, 16});
  TensorPatch tensor;
  for (int i = 0; i < 16; ++i) {
    tensor.x[i] = ((i % 4) * 10000 - 15000) * 65536;
    tensor.y[i] = ((i / 4) * 10000 - 15000) * 65536;
  }
  PatchRecord record;
  record.colors[2][0] = kFixedOne;
  std::optional<ErrorRecord> error;
  bool finished = false;
  TaskHandle task = testing::StartFunctionTask(ctx(), [&](EngineContext& c) {
    PatchPainter painter(c, *raster);
    error = testing::CaptureError(c, [&] { painter.RenderPatch(tensor, record, FixedMatrix{}); });
    finished = true;
  });
  ctx().Scheduler().SwitchTask();
  ASSERT_TRUE(finished);
  if (error) {
    EXPECT_TRUE(error->IsRuntime(kStackExhausted));
  }
}

TEST_F(PatchMeshTest, ContinuingFlagsTakeTheirEdgeFromThePreviousPatch) {
  struct Case {
    int flag;
    int points[4];
    int colors[2];
  };
  const Case cases[] = {{1, {3, 4, 5, 6}, {1, 2}}, {2, {6, 7, 8, 9}, {2, 3}}, {3, {9, 10, 11, 0}, {3, 0}}};
  for (bool tensor : {false, true}) {
    for (const Case& c : cases) {
      const int count = tensor ? 16 : 12;
      std::vector<Point> points;
      for (int i = 0; i < count; ++i) points.push_back({1.0 + i, 40.0 - i});
      BitWriter w;
      PutPatch(w, 0, points, {0.2, 0.4, 0.6, 0.8});
      std::vector<Point> rest;
      for (int i = 4; i < count; ++i) rest.push_back({50.0, 50.0});
      PutPatch(w, c.flag, rest, {1.0, 1.0});
      PatchRecord record;
      PatchRecord first;
      testing::RunInEngine(ctx(), [&] {
        auto stream = StreamOver(ctx(), w.Bytes());
        PatchDecoder decoder(*stream, PatchLayout(), tensor);
        ASSERT_TRUE(decoder.ReadPatch(record, 1));
        first = record;
        ASSERT_TRUE(decoder.ReadPatch(record, 1));
        EXPECT_FALSE(decoder.ReadPatch(record, 1));
      });
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(record.x[k], first.x[c.points[k]]) << c.flag << " " << k;
        EXPECT_EQ(record.y[k], first.y[c.points[k]]) << c.flag << " " << k;
      }
      EXPECT_EQ(record.colors[0][0], first.colors[c.colors[0]][0]);
      EXPECT_EQ(record.colors[1][0], first.colors[c.colors[1]][0]);
      EXPECT_NEAR(record.x[4], 50 << 16, 256);
      EXPECT_EQ(record.colors[2][0], kFixedOne);
    }
  }
}

TEST_F(PatchMeshTest, APatchCutShortIsAnError) {
  BitWriter w;
  PutPatch(w, 0, SquareBoundary(0, 0, 10), {0, 1, 0, 1});
  // The last two bytes of the patch are missing.
  const std::vector<uint8_t> bytes(w.Bytes().begin(), w.Bytes().end() - 2);
  const auto error = testing::CaptureError(ctx(), [&] {
    auto stream = StreamOver(ctx(), bytes);
    PatchDecoder decoder(*stream, PatchLayout(), false);
    PatchRecord record;
    decoder.ReadPatch(record, 1);
  });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->IsRuntime(2));
}

// The inner points of the tensor form agree with the exact thirds and ninths.
TEST(CoonsToTensorTest, InnerPointsMatchTheExactCombination) {
  std::mt19937 random(37);
  std::uniform_real_distribution<double> coordinate(-2000, 2000);
  const int grid[12] = {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4};
  for (int trial = 0; trial < 200; ++trial) {
    PatchRecord coons;
    double g[16] = {};
    for (int i = 0; i < 12; ++i) {
      const double v = coordinate(random);
      coons.x[i] = static_cast<Fixed>(std::lround(v * 65536));
      coons.y[i] = coons.x[i];
      g[grid[i]] = coons.x[i] / 65536.0;
    }
    TensorPatch tensor;
    ConvertCoonsToTensor(tensor, coons);
    auto inner = [&](int c, int na, int nb, int fa, int fb, int sa, int sb, int o) {
      return (-4 * g[c] + 6 * (g[na] + g[nb]) - 2 * (g[fa] + g[fb]) + 3 * (g[sa] + g[sb]) - g[o]) / 9;
    };
    // The 16.16 constants differ from the fractions by at most 2/3 unit in 65536, and each
    // product is truncated.
    double magnitude = 0;
    for (double v : g) magnitude += std::fabs(v);
    const double tolerance = magnitude / 65536 + 12.0 / 65536;
    EXPECT_NEAR(tensor.x[5] / 65536.0, inner(0, 1, 4, 3, 12, 7, 13, 15), tolerance);
    EXPECT_NEAR(tensor.x[6] / 65536.0, inner(3, 2, 7, 0, 15, 4, 14, 12), tolerance);
    EXPECT_NEAR(tensor.x[9] / 65536.0, inner(12, 8, 13, 0, 15, 1, 11, 3), tolerance);
    EXPECT_NEAR(tensor.y[10] / 65536.0, inner(15, 11, 14, 12, 3, 8, 2, 0), tolerance);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(tensor.x[grid[i]], coons.x[i]);
  }
}

// A Coons patch whose boundary is a bilinear square gets the inner points of that square.
TEST(CoonsToTensorTest, AFlatSquareKeepsEvenlySpacedInnerPoints) {
  PatchRecord coons;
  const int grid[12] = {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4};
  for (int i = 0; i < 12; ++i) {
    coons.x[i] = (grid[i] % 4) * kFixedOne * 3;
    coons.y[i] = (grid[i] / 4) * kFixedOne * 3;
  }
  TensorPatch tensor;
  ConvertCoonsToTensor(tensor, coons);
  for (int index : {5, 6, 9, 10}) {
    EXPECT_NEAR(tensor.x[index], (index % 4) * kFixedOne * 3, 8) << index;
    EXPECT_NEAR(tensor.y[index], (index / 4) * kFixedOne * 3, 8) << index;
  }
}

}  // namespace
}  // namespace scryva
