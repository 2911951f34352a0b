#include "raster/packed_path.h"

#include <gtest/gtest.h>

#include <vector>

#include "raster/outline_emitter.h"
#include "runtime/arena.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

class PackedPathTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
  Arena arena{engine.Context(), 4096, 1024};
};

struct PackCase {
  Fixed x;
  Fixed y;
  PathPointKind kind;
  Fixed stored_x;
  Fixed stored_y;
};

TEST_F(PackedPathTest, PacksToA128thOfAUnitWithTheKindInBitEight) {
  const PackCase cases[] = {
      {0x12345, 0x10000, kPointLine, 0x12200, 0x10000},
      {-0x101, 0x1FF, kPointMove, -0x200, 0},  // truncation toward minus infinity
      {INT32_MIN, 0x7FFFFFFF, kPointCurve, -0x7FFFFE00, 0x7FFFFE00},
      {-0x7FFFFE01, -0x7FFFFE00, kPointLine, -0x7FFFFE00, -0x7FFFFE00},
      {0x7FFF0000, -0x10000, kPointCurve, 0x7FFF0000, -0x10000},
  };
  for (const PackCase& c : cases) {
    const PackedPathPoint p = PackPathPoint(c.x, c.y, c.kind);
    EXPECT_EQ(PackedPointX(p), c.stored_x) << c.x;
    EXPECT_EQ(PackedPointY(p), c.stored_y) << c.y;
    EXPECT_EQ(PackedPointKind(p), c.kind) << c.x;
    EXPECT_EQ(IsMovePoint(p), c.kind == kPointMove);
  }
  // The stored layout: integer parts, then bits 8 to 15 with the kind bits in bit 0.
  const PackedPathPoint p = PackPathPoint(0x12345, 0x10000, kPointLine);
  EXPECT_EQ(p.x_int, 1);
  EXPECT_EQ(p.x_frac, 0x23);
  EXPECT_EQ(p.y_frac, 0x00);
  const PackedPathPoint q = PackPathPoint(0, 0, kPointCurve);
  EXPECT_EQ(q.x_frac, 0);
  EXPECT_EQ(q.y_frac, 1);
}

TEST_F(PackedPathTest, ScaledUnpackDividesByTheStrokeScale) {
  const PackedPathPoint p = PackPathPoint(0x30000, -0x60000, kPointLine);
  EXPECT_EQ(UnpackPathPointScaled(p, 2 * kFixedOne), (FixedPoint{0x18000, -0x30000}));
  EXPECT_EQ(UnpackPathPointScaled(p, kFixedOne), (FixedPoint{0x30000, -0x60000}));
}

TEST_F(PackedPathTest, BoundsIgnoreClosePointsButCountMoves) {
  PackedPath path(arena, 5);
  EXPECT_EQ(PackedPathBounds(path.begin(), path.end()),
            (FixedRect{kFixedMax, kFixedMax, kFixedMin, kFixedMin}));
  path.ClosePath();
  EXPECT_EQ(PackedPathBounds(path.begin(), path.end()),
            (FixedRect{kFixedMax, kFixedMax, kFixedMin, kFixedMin}));
  path.MoveTo(0x10000, 0x20000);
  path.LineTo(0x30000, -0x10000);
  path.ClosePath();
  path.MoveTo(0x50000, 0);
  EXPECT_EQ(PackedPathBounds(path.begin(), path.end()),
            (FixedRect{0x10000, -0x10000, 0x50000, 0x20000}));
  path.Clear();
  EXPECT_TRUE(path.IsEmpty());
  EXPECT_EQ(path.subpath_start, -1);
}

// A path written as a string: M x y, L x y, C (three points), Z. Units are whole.
PackedPath& BuildPath(PackedPath& path, const std::vector<std::vector<int>>& ops) {
  for (const auto& op : ops) {
    switch (op[0]) {
      case 'M':
        path.MoveTo(op[1] << 16, op[2] << 16);
        break;
      case 'L':
        path.LineTo(op[1] << 16, op[2] << 16);
        break;
      case 'Z':
        path.ClosePath();
        break;
      default:
        break;
    }
  }
  return path;
}

struct RectCase {
  const char* name;
  std::vector<std::vector<int>> ops;
  FixedMatrix matrix;
  bool is_rect;
  IntRect device;
};

TEST_F(PackedPathTest, RecognisesAxisAlignedRectangles) {
  const FixedMatrix scale2{2 * kFixedOne, 0, 0, 2 * kFixedOne, kFixedOne / 2, 0};
  const FixedMatrix quarter_turn{0, kFixedOne, -kFixedOne, 0, 0, 0};
  const FixedMatrix rotate30{56756, 32768, -32768, 56756, 0, 0};
  const RectCase cases[] = {
      {"closed", {{'M', 1, 1}, {'L', 5, 1}, {'L', 5, 4}, {'L', 1, 4}, {'Z'}}, kIdentityMatrix,
       true, {1, 1, 5, 4}},
      {"line back to start",
       {{'M', 1, 1}, {'L', 1, 4}, {'L', 5, 4}, {'L', 5, 1}, {'L', 1, 1}, {'Z'}},
       kIdentityMatrix, true, {1, 1, 5, 4}},
      {"leading and trailing moves",
       {{'M', 9, 9}, {'M', 1, 1}, {'L', 5, 1}, {'L', 5, 4}, {'L', 1, 4}, {'M', 7, 7}},
       kIdentityMatrix, true, {1, 1, 5, 4}},
      {"scaled, half-pixel offset rounds outward",
       {{'M', 1, 1}, {'L', 5, 1}, {'L', 5, 4}, {'L', 1, 4}, {'Z'}}, scale2, true,
       {2, 2, 11, 8}},
      {"quarter turn", {{'M', 1, 1}, {'L', 5, 1}, {'L', 5, 4}, {'L', 1, 4}, {'Z'}}, quarter_turn,
       true, {-4, 1, -1, 5}},
      {"rotated 30 degrees", {{'M', 1, 1}, {'L', 5, 1}, {'L', 5, 4}, {'L', 1, 4}, {'Z'}},
       rotate30, false, {}},
      {"repeated corner",
       {{'M', 1, 1}, {'L', 5, 1}, {'L', 5, 1}, {'L', 5, 4}, {'L', 1, 4}, {'Z'}},
       kIdentityMatrix, false, {}},
      {"corners that do not alternate",
       {{'M', 1, 1}, {'L', 5, 1}, {'L', 1, 1}, {'L', 5, 1}, {'Z'}}, kIdentityMatrix, false, {}},
      {"diagonal", {{'M', 1, 1}, {'L', 5, 2}, {'L', 5, 4}, {'L', 1, 4}, {'Z'}},
       kIdentityMatrix, false, {}},
      {"zero height", {{'M', 1, 1}, {'L', 5, 1}, {'L', 5, 1}, {'L', 1, 1}, {'Z'}},
       kIdentityMatrix, false, {}},
  };
  for (const RectCase& c : cases) {
    PackedPath path(arena, 5);
    BuildPath(path, c.ops);
    IntRect out{};
    EXPECT_EQ(PathAsDeviceRect(c.matrix, path.begin(), path.end(), out), c.is_rect) << c.name;
    if (c.is_rect) {
      EXPECT_EQ(out, c.device) << c.name;
    }
  }
}

TEST_F(PackedPathTest, PathsWhoseSubpathsAreLinesEncloseNothing) {
  struct AreaCase {
    const char* name;
    std::vector<std::vector<int>> ops;
    bool encloses_nothing;
  };
  const AreaCase cases[] = {
      {"rectangle of no height", {{'M', 1, 1}, {'L', 5, 1}, {'L', 5, 1}, {'L', 1, 1}, {'Z'}},
       true},
      {"rectangle of no width", {{'M', 3, 1}, {'L', 3, 1}, {'L', 3, 9}, {'L', 3, 9}, {'Z'}},
       true},
      {"slanted line closed", {{'M', 1, 1}, {'L', 4, 3}, {'L', 7, 5}, {'Z'}}, true},
      {"two lines, each straight", {{'M', 1, 1}, {'L', 9, 1}, {'M', 2, 2}, {'L', 2, 8}}, true},
      {"a point", {{'M', 4, 4}, {'L', 4, 4}, {'Z'}}, true},
      {"triangle", {{'M', 1, 1}, {'L', 5, 1}, {'L', 5, 4}, {'Z'}}, false},
      {"a line, then a triangle",
       {{'M', 1, 1}, {'L', 9, 1}, {'M', 1, 3}, {'L', 5, 3}, {'L', 5, 6}, {'Z'}}, false},
      {"turning only at its end", {{'M', 0, 0}, {'L', 0, 0}, {'L', 4, 0}, {'L', 4, 1}}, false},
  };
  for (const AreaCase& c : cases) {
    PackedPath path(arena, 5);
    BuildPath(path, c.ops);
    EXPECT_EQ(PathEnclosesNothing(path.begin(), path.end()), c.encloses_nothing) << c.name;
  }
  // A curve whose control points leave the line bulges: it encloses something.
  PackedPath curve(arena, 5);
  curve.MoveTo(0, 0);
  curve.AppendCurve(kFixedOne, 2 * kFixedOne, 3 * kFixedOne, 2 * kFixedOne, 4 * kFixedOne, 0);
  curve.ClosePath();
  EXPECT_FALSE(PathEnclosesNothing(curve.begin(), curve.end()));
  PackedPath flat_curve(arena, 5);
  flat_curve.MoveTo(0, 0);
  flat_curve.AppendCurve(kFixedOne, kFixedOne, 3 * kFixedOne, 3 * kFixedOne, 2 * kFixedOne,
                         2 * kFixedOne);
  EXPECT_TRUE(PathEnclosesNothing(flat_curve.begin(), flat_curve.end()));
}

TEST_F(PackedPathTest, QuadOutlineIsAClosedParallelogram) {
  PackedPath path(arena, 10);
  AppendQuadOutline(path, {0, 0}, {0, 0}, {0, kFixedOne}, {0, -kFixedOne});
  EXPECT_TRUE(path.IsEmpty());
  AppendQuadOutline(path, {kFixedOne, 0}, {5 * kFixedOne, 0}, {0, kFixedOne}, {0, -kFixedOne});
  std::vector<std::pair<FixedPoint, PathPointKind>> got;
  for (const PackedPathPoint& p : path) got.push_back({UnpackPathPoint(p), PackedPointKind(p)});
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], std::make_pair(FixedPoint{kFixedOne, kFixedOne}, kPointMove));
  EXPECT_EQ(got[1], std::make_pair(FixedPoint{5 * kFixedOne, kFixedOne}, kPointLine));
  EXPECT_EQ(got[2], std::make_pair(FixedPoint{5 * kFixedOne, -kFixedOne}, kPointLine));
  EXPECT_EQ(got[3], std::make_pair(FixedPoint{kFixedOne, -kFixedOne}, kPointLine));
  EXPECT_EQ(got[4].second, kPointClose);
}

TEST_F(PackedPathTest, EmitterKeepsTheLastTwoSegmentsPending) {
  PackedPath path(arena, 10);
  OutlineEmitter emitter(path);
  emitter.MoveTo({kFixedOne, kFixedOne});
  emitter.LineTo({2 * kFixedOne, kFixedOne});
  emitter.CurveTo({3 * kFixedOne, 0}, {4 * kFixedOne, 0}, {5 * kFixedOne, kFixedOne});
  ASSERT_EQ(path.Count(), 1u);
  EXPECT_EQ(PackedPointKind(*path.begin()), kPointMove);
  emitter.Flush();
  emitter.Flush();
  std::vector<PathPointKind> kinds;
  for (const PackedPathPoint& p : path) kinds.push_back(PackedPointKind(p));
  EXPECT_EQ(kinds, (std::vector<PathPointKind>{kPointMove, kPointLine, kPointCurve, kPointCurve,
                                               kPointCurve}));
  auto it = path.end();
  --it;
  EXPECT_EQ(UnpackPathPoint(*it), (FixedPoint{5 * kFixedOne, kFixedOne}));
}

TEST_F(PackedPathTest, ScaledEmitterMultipliesCoordinatesAndLeavesClosePointsAtZero) {
  PackedPath path(arena, 10);
  OutlineEmitter emitter(path, 2 * kFixedOne);
  emitter.MoveTo({0, 0});
  emitter.LineTo({0x18000, -0x30000});
  emitter.Close();
  emitter.Flush();
  emitter.Flush();
  std::vector<std::pair<FixedPoint, PathPointKind>> got;
  for (const PackedPathPoint& p : path) got.push_back({UnpackPathPoint(p), PackedPointKind(p)});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], std::make_pair(FixedPoint{0x30000, -0x60000}, kPointLine));
  EXPECT_EQ(got[2], std::make_pair(FixedPoint{0, 0}, kPointClose));
}

}  // namespace
}  // namespace scryva
