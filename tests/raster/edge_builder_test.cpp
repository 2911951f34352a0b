#include "raster/edge_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/arena.h"
#include "tests/support/path_builder.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PathBuilder;
using testing::ToFixed;

class EdgeBuilderTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // Builds the edges of `path` for the tile on the path grid.
  TileEdges& Build(const PackedPath& path, const IntRect& tile,
                   const FixedMatrix& m = kIdentityMatrix, bool hairline = false) {
    TileEdges* edges = arena.New<TileEdges>(arena);
    EdgeBuilder builder(ctx(), arena, tile, 4, hairline, m, *edges);
    PathWalkInput input;
    input.packed_begin = path.begin();
    input.packed_end = path.end();
    builder.Walk(input);
    return *edges;
  }

  testing::TestEngine engine;
  Arena arena{engine.Context(), 4096, 1024};
};

constexpr Fixed G(double grid_units) { return static_cast<Fixed>(grid_units * 65536); }

TEST_F(EdgeBuilderTest, RectangleMakesTwoChains) {
  PackedPath path(arena, 10);
  // Top left, right, down, left, close: the left side runs up alone; the top side, the right
  // side and the bottom side form one chain running down.
  PathBuilder(path).Rect(1, 1, 5, 4);
  TileEdges& edges = Build(path, {0, 0, 10, 10});
  ASSERT_EQ(edges.chains.Size(), 2u);
  const GridChain* up = &edges.chains[0];
  const GridChain* down = &edges.chains[1];
  if (up->direction != 1) std::swap(up, down);
  EXPECT_EQ(up->direction, 1);
  EXPECT_EQ(up->last - up->first, 1u);
  EXPECT_EQ(edges.segments[up->first].x_top, G(4));
  EXPECT_EQ(down->direction, -1);
  ASSERT_EQ(down->last - down->first, 3u);
  const GridSegment& top = edges.segments[down->first];
  const GridSegment& right = edges.segments[down->first + 1];
  const GridSegment& bottom = edges.segments[down->first + 2];
  EXPECT_TRUE(top.flat);
  EXPECT_EQ(top.y_top, G(4));
  EXPECT_FALSE(right.flat);
  EXPECT_EQ(right.x_top, G(20));
  EXPECT_EQ(right.y_top, G(4));
  EXPECT_EQ(right.y_bottom, G(16));
  EXPECT_TRUE(bottom.flat);
  EXPECT_EQ(bottom.y_bottom, G(16));
  EXPECT_EQ(edges.bounds, (FixedRect{G(4), G(4), G(20), G(16)}));
}

TEST_F(EdgeBuilderTest, PiecesBesideTheTileMoveOntoItsBorderAndPiecesAboveItGo) {
  PackedPath left(arena, 10);
  PathBuilder(left).Move(-5, 2).Line(-3, 8).Line(-20, 2).Close();
  TileEdges& edges = Build(left, {0, 0, 10, 10});
  // Every piece lies on the left border, one pixel (four grid units) outside the tile.
  ASSERT_FALSE(edges.segments.IsEmpty());
  for (const GridSegment& s : edges.segments) {
    EXPECT_EQ(s.x_top, G(-4));
    EXPECT_EQ(s.x_bottom, G(-4));
  }
  EXPECT_EQ(edges.bounds.y0, G(8));
  EXPECT_EQ(edges.bounds.y1, G(32));

  PackedPath above(arena, 10);
  PathBuilder(above).Move(2, -30).Line(8, -20).Line(3, -25).Close();
  EXPECT_TRUE(Build(above, {0, 0, 10, 10}).segments.IsEmpty());
}

TEST_F(EdgeBuilderTest, QuarterTurnAppliesTheSameRulesInDeviceSpace) {
  // Under a quarter turn a line beside the tile in user x lies above it in device space.
  const FixedMatrix quarter{0, kFixedOne, -kFixedOne, 0, 0, 0};
  PackedPath path(arena, 10);
  PathBuilder(path).Move(-30, -2).Line(-20, -8).Line(-25, -5).Close();
  EXPECT_TRUE(Build(path, {0, 0, 10, 10}, quarter).segments.IsEmpty());
  // One beyond it in user y lies beside it: border pieces.
  PackedPath beside(arena, 10);
  PathBuilder(beside).Move(2, 20).Line(8, 30).Line(5, 25).Close();
  TileEdges& edges = Build(beside, {-10, 0, 0, 10}, quarter);
  ASSERT_FALSE(edges.segments.IsEmpty());
  for (const GridSegment& s : edges.segments) EXPECT_EQ(s.x_top, G(-4));
}

TEST_F(EdgeBuilderTest, LineAcrossACornerAtThirtyDegreesGivesConnectedPieces) {
  const double r = 30 * M_PI / 180;
  const FixedMatrix m{ToFixed(std::cos(r)), ToFixed(std::sin(r)), ToFixed(-std::sin(r)),
                      ToFixed(std::cos(r)), 0, 0};
  PackedPath path(arena, 10);
  // A long thin triangle whose first side crosses the tile's top-left corner.
  PathBuilder(path).Move(-12, 0).Line(20, 4).Line(20, 5).Close();
  TileEdges& edges = Build(path, {0, 0, 10, 10}, m);
  // Inside the tile every stored coordinate lies within the clip rectangle and its margin.
  for (const GridSegment& s : edges.segments) {
    for (Fixed x : {s.x_top, s.x_bottom}) {
      EXPECT_GE(x, G(-4));
      EXPECT_LE(x, G(44));
    }
    for (Fixed y : {s.y_top, s.y_bottom}) {
      EXPECT_GE(y, G(-4));
      EXPECT_LE(y, G(44));
    }
  }
  EXPECT_GE(edges.segments.Size(), 3u);
}

TEST_F(EdgeBuilderTest, CurvesOutsideTheTileBecomeOneChordAndCurvesInsideAreFlattened) {
  PackedPath outside(arena, 10);
  PathBuilder(outside).Move(-50, 2).Curve(-80, 3, -80, 6, -50, 8).Close();
  TileEdges& far = Build(outside, {0, 0, 10, 10});
  EXPECT_LE(far.segments.Size(), 2u);
  PackedPath inside(arena, 10);
  PathBuilder(inside).Move(1, 1).Curve(1, 9, 9, 9, 9, 1).Close();
  EXPECT_GT(Build(inside, {0, 0, 10, 10}).segments.Size(), 8u);
}

TEST_F(EdgeBuilderTest, UnclosedHairlineSubpathHasNoClosingSegment) {
  PackedPath path(arena, 10);
  PathBuilder(path).Move(1, 1).Line(5, 1).Line(5, 5);
  EXPECT_EQ(Build(path, {0, 0, 10, 10}, kIdentityMatrix, true).segments.Size(), 2u);
  PackedPath closed(arena, 10);
  PathBuilder(closed).Move(1, 1).Line(5, 1).Line(5, 5).Close();
  EXPECT_EQ(Build(closed, {0, 0, 10, 10}, kIdentityMatrix, true).segments.Size(), 3u);
}

TEST_F(EdgeBuilderTest, ChainsOfOneTopKeepTheOrderOfTheirSegments) {
  // A zigzag between two heights: every rising chain starts at the same top. The row walk
  // reads the chains in this order, and reads their segments front to back only if chains of
  // one top stay in segment order (a long zigzag's stroke was twice as slow scattered).
  PackedPath path(arena, 2100);
  PathBuilder zigzag(path);
  zigzag.Move(0, 8);
  for (int i = 1; i <= 1000; ++i) zigzag.Line(i * 0.009, i % 2 == 1 ? 1 : 8);
  zigzag.Close();
  TileEdges& edges = Build(path, {0, 0, 10, 10});
  ASSERT_GT(edges.chains.Size(), 900u);
  for (size_t i = 1; i < edges.chains.Size(); ++i) {
    const GridChain& before = edges.chains[i - 1];
    const GridChain& after = edges.chains[i];
    ASSERT_LE(before.top_y, after.top_y) << i;
    if (before.top_y == after.top_y) {
      ASSERT_LT(before.first, after.first) << i;
    }
  }
}

}  // namespace
}  // namespace scryva
