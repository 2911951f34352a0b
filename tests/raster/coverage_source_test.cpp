#include "raster/coverage_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/coverage_raster.h"
#include "tests/support/path_builder.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::DrainCoverage;
using testing::PathBuilder;
using testing::RowRuns;
using testing::RunRecord;

class CoverageSourceTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  CoverageSource* Fill(PackedPath& path, const IntRect& rect, bool even_odd = false,
                       const FixedMatrix& m = kIdentityMatrix) {
    return CreatePathCoverage(ctx(), MakePaintExtent(rect), path.begin(), path.end(), m,
                              nullptr, even_odd, kGridPath);
  }

  testing::TestEngine engine;
};

TEST_F(CoverageSourceTest, ScaledUnitSquareIsFullInsideAndEmptyOutside) {
  PackedPath path(arena(), 10);
  PathBuilder(path).Rect(0, 0, 1, 1);
  const FixedMatrix scale{10 * kFixedOne, 0, 0, 10 * kFixedOne, 0, 0};
  CoverageSource* source = Fill(path, {-5, -5, 20, 20}, false, scale);
  EXPECT_EQ(source->bounds, (IntRect{0, 0, 10, 10}));
  for (int32_t y = -5; y < 20; ++y) {
    const std::vector<RunRecord> runs = RowRuns(*source, y, -5, 20);
    if (y >= 0 && y < 10) {
      EXPECT_EQ(runs, (std::vector<RunRecord>{{-5, 0, 0}, {0, 10, 1}, {10, 20, 0}})) << y;
    } else {
      EXPECT_EQ(runs, (std::vector<RunRecord>{{-5, 20, 0}})) << y;
    }
  }
}

TEST_F(CoverageSourceTest, EdgeCellsCountAsCoveredOnBothGrids) {
  PackedPath path(arena(), 10);
  PathBuilder builder(path);
  builder.Rect(2.5, 0, 7.25, 3);
  CoverageSource* source = Fill(path, {0, 0, 10, 3});
  EXPECT_EQ(RowRuns(*source, 1, 2, 10),
            (std::vector<RunRecord>{{2, 3, 2}, {3, 7, 1}, {7, 8, 2}, {8, 10, 0}}));
  EXPECT_EQ(source->RowByte(7), 128);
  source->SetRow(1);
  source->Run(2, 10);
  EXPECT_EQ(source->RowByte(2), 128);

  CoverageSource* glyph = CreateGlyphCoverage(ctx(), MakePaintExtent({0, 0, 10, 3}),
                                              builder.Wide(), kIdentityMatrix, nullptr, false);
  const std::vector<uint8_t> row = DrainCoverage(*glyph, {0, 1, 10, 2});
  EXPECT_EQ(row, (std::vector<uint8_t>{0, 0, 128, 255, 255, 255, 255, 80, 0, 0}));

  PackedPath exact(arena(), 10);
  PathBuilder(exact).Rect(2, 0, 7, 3);
  EXPECT_EQ(DrainCoverage(*Fill(exact, {0, 0, 10, 3}), {0, 1, 10, 2}),
            (std::vector<uint8_t>{0, 0, 255, 255, 255, 255, 255, 0, 0, 0}));
}

TEST_F(CoverageSourceTest, FillsCountTheirEdgesOnTheFineGrid) {
  // A right edge a third of the way into pixel 4 (a 100-point page's last column at 96 dpi):
  // fills darken that pixel by about a third; the coarse grid of stroke outlines makes it a
  // half.
  PackedPath path(arena(), 10);
  PathBuilder(path).Rect(0, 0, 4 + 1.0 / 3, 3);
  const struct {
    int32_t grid;
    uint8_t edge;
  } cases[] = {{kGridFine, 96}, {kGridPath, 128}};
  for (const auto& c : cases) {
    ArenaCheckpoint checkpoint(arena());
    CoverageSource* source = CreatePathCoverage(ctx(), MakePaintExtent({0, 0, 6, 3}),
                                                path.begin(), path.end(), kIdentityMatrix,
                                                nullptr, false, c.grid);
    EXPECT_EQ(DrainCoverage(*source, {0, 1, 6, 2}),
              (std::vector<uint8_t>{255, 255, 255, 255, c.edge, 0}))
        << c.grid;
  }
}

TEST_F(CoverageSourceTest, BottomEdgeOnAGridLineCoversThatGridRow) {
  PackedPath path(arena(), 10);
  PathBuilder(path).Rect(0, 0, 4, 7.25);
  const std::vector<uint8_t> column = DrainCoverage(*Fill(path, {0, 0, 4, 10}), {1, 5, 2, 10});
  EXPECT_EQ(column, (std::vector<uint8_t>{255, 255, 128, 0, 0}));
}

TEST_F(CoverageSourceTest, ZeroWidthLineCoversOneCellPerSubRow) {
  PackedPath path(arena(), 10);
  PathBuilder(path).Move(2.3, 0).Line(2.3, 5).Close();
  const std::vector<uint8_t> row = DrainCoverage(*Fill(path, {0, 0, 5, 5}), {0, 2, 5, 3});
  EXPECT_EQ(row, (std::vector<uint8_t>{0, 0, 64, 0, 0}));
}

TEST_F(CoverageSourceTest, OverlapsByFillRule) {
  PackedPath path(arena(), 10);
  PathBuilder(path).Rect(0, 0, 6, 4).Rect(3, 0, 9, 4);
  const IntRect rect{0, 0, 9, 4};
  EXPECT_EQ(DrainCoverage(*Fill(path, rect, false), {0, 1, 9, 2}),
            (std::vector<uint8_t>(9, 255)));
  // Even-odd: the overlap [3, 6) is empty except for the cells the inner edges pass through
  // (the left edge at 3; the right edge at 6 touches the first cell of the covered pixel 6).
  EXPECT_EQ(DrainCoverage(*Fill(path, rect, true), {0, 1, 9, 2}),
            (std::vector<uint8_t>{255, 255, 255, 64, 0, 0, 255, 255, 255}));
}

// Shapes far wider than the extent put many chains on the tile's clip borders, where each row
// counts them together: the coverage inside must be what the same shapes give when their sides
// lie inside a wider extent. Triangles whose upright side lies beyond the left or the right of
// the extent (their tips inside), in both orientations, start and end those sides on pixel
// rows, grid rows and between them; a few rectangles have a side inside, one in the margin
// cell.
TEST_F(CoverageSourceTest, ChainsOnTheClipBordersCoverAsTheirShapeDoes) {
  PackedPath path(arena(), 10);
  PathBuilder builder(path);
  for (int i = 0; i < 40; ++i) {
    const double top = 0.125 * ((i * 13) % 72) - 1;
    const double bottom = top + 0.5 + 0.25 * (i % 11);
    const double side = i % 2 == 0 ? -20 - i : 30 + i;
    const double tip = i % 2 == 0 ? 1.5 + i % 7 : 8.5 - i % 7;
    const double middle = i % 4 < 2 ? top : bottom;
    builder.Move(side, top).Line(tip, middle).Line(side, bottom).Close();
  }
  builder.Rect(-15, 2.3, 4.6, 5.75).Rect(5.2, 1, 25, 9.5).Rect(-0.9, 3.25, 2, 8);
  // In their middle rows nothing but the upright side reaches the border.
  builder.Move(4, 2.3).Line(30, -10).Line(30, 20).Line(4, 9.6).Close();
  builder.Move(6, 3.1).Line(-25, -10).Line(-25, 20).Line(6, 8.4).Close();
  builder.Move(3.5, 0.75).Line(3.5, 10.25).Line(7, 10.25).Line(7, 0.75).Close();
  const IntRect narrow{0, 0, 10, 12};
  const IntRect wide{-70, -5, 80, 20};
  for (const bool even_odd : {false, true}) {
    EXPECT_EQ(DrainCoverage(*Fill(path, narrow, even_odd), narrow),
              DrainCoverage(*Fill(path, wide, even_odd), narrow))
        << even_odd;
  }
}

TEST_F(CoverageSourceTest, HairlinesLightTheCellsTheyCrossAndSkipAnImplicitClose) {
  PackedPath diagonal(arena(), 10);
  PathBuilder(diagonal).Move(0, 0).Line(10, 10);
  CoverageSource* source = CreateHairlineCoverage(ctx(), MakePaintExtent({0, 0, 10, 10}),
                                                  diagonal.begin(), diagonal.end(),
                                                  kIdentityMatrix, nullptr);
  const std::vector<uint8_t> pixels = DrainCoverage(*source, {0, 0, 10, 10});
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(pixels[y * 10 + x], x == y ? 64 : 0) << x << "," << y;
    }
  }
  // An unclosed triangle: the sides from (1, 1) to (8, 1) and on to (8, 8) are drawn, the
  // implicit closing side back to (1, 1) is not.
  PackedPath triangle(arena(), 10);
  PathBuilder(triangle).Move(1.5, 1.5).Line(8.5, 1.5).Line(8.5, 8.5);
  CoverageSource* open = CreateHairlineCoverage(ctx(), MakePaintExtent({0, 0, 10, 10}),
                                                triangle.begin(), triangle.end(),
                                                kIdentityMatrix, nullptr);
  const std::vector<uint8_t> sides = DrainCoverage(*open, {0, 0, 10, 10});
  EXPECT_GT(sides[1 * 10 + 4], 0);  // top side
  EXPECT_GT(sides[4 * 10 + 8], 0);  // right side
  EXPECT_EQ(sides[5 * 10 + 5], 0);  // the diagonal that was never drawn
}

TEST_F(CoverageSourceTest, HairlinesOnPixelEdgesLightThePixelsBelowAndRightOfThem) {
  // Along the edges between rows 3 and 4 and between columns 6 and 7: nothing of the line lies
  // inside a pixel, yet it is drawn, one pixel wide, as any other hairline is.
  PackedPath lines(arena(), 10);
  PathBuilder(lines).Move(1, 4).Line(5, 4).Move(7, 1).Line(7, 9);
  CoverageSource* source = CreateHairlineCoverage(ctx(), MakePaintExtent({0, 0, 10, 10}),
                                                  lines.begin(), lines.end(), kIdentityMatrix,
                                                  nullptr);
  const std::vector<uint8_t> pixels = DrainCoverage(*source, {0, 0, 10, 10});
  for (int x = 1; x < 5; ++x) {
    EXPECT_GT(pixels[4 * 10 + x], 0) << x;
    EXPECT_EQ(pixels[3 * 10 + x], 0) << x;
  }
  for (int y = 1; y < 9; ++y) {
    EXPECT_GT(pixels[y * 10 + 7], 0) << y;
    EXPECT_EQ(pixels[y * 10 + 6], 0) << y;
  }
}

TEST_F(CoverageSourceTest, RunInsideThePreviousRunContinuesIt) {
  PackedPath path(arena(), 10);
  PathBuilder(path).Rect(1, 0, 9, 2);
  CoverageSource* source = Fill(path, {0, 0, 10, 2});
  source->SetRow(0);
  EXPECT_EQ(source->Run(0, 10), 1);
  EXPECT_EQ(source->Run(1, 10), 9);
  EXPECT_EQ(source->run_kind, kRunFull);
  EXPECT_EQ(source->Run(4, 6), 6);
  EXPECT_EQ(source->run_kind, kRunFull);
  EXPECT_EQ(source->Run(6, 10), 9);
}

TEST_F(CoverageSourceTest, EmptyInputsGiveEmptyRuns) {
  PackedPath path(arena(), 10);
  CoverageSource* empty_path = Fill(path, {0, 0, 10, 10});
  EXPECT_EQ(RowRuns(*empty_path, 3, 0, 10), (std::vector<RunRecord>{{0, 10, 0}}));
  PathBuilder(path).Line(5, 5).Line(6, 9).Close();  // no move first
  EXPECT_EQ(RowRuns(*Fill(path, {0, 0, 10, 10}), 6, 0, 10), (std::vector<RunRecord>{{0, 10, 0}}));
  PackedPath square(arena(), 10);
  PathBuilder(square).Rect(0, 0, 5, 5);
  EXPECT_EQ(RowRuns(*Fill(square, {3, 3, 3, 8}), 3, 0, 10), (std::vector<RunRecord>{{0, 10, 0}}));
  const FixedMatrix singular{0, 0, 0, 0, 0, 0};
  EXPECT_EQ(RowRuns(*Fill(square, {0, 0, 10, 10}, false, singular), 0, 0, 10),
            (std::vector<RunRecord>{{0, 10, 0}}));
}

TEST_F(CoverageSourceTest, ExtentOutsideItsColumnRangeIsRefused) {
  PackedPath path(arena(), 10);
  PathBuilder(path).Rect(0, 0, 5, 5);
  const PaintExtent extent{{0, 0, 10, 10}, 2, 10};
  EXPECT_RUNTIME_ERROR(ctx(), CreatePathCoverage(ctx(), extent, path.begin(), path.end(),
                                                 kIdentityMatrix, nullptr, false),
                       kOutOfRange);
}

TEST_F(CoverageSourceTest, LineAfterCloseRestartsAtTheLastMove) {
  PackedPath path(arena(), 10);
  // The second triangle has no move of its own: it starts again from (0, 0).
  PathBuilder(path).Move(0, 0).Line(4, 0).Line(4, 4).Close().Line(0, 8).Line(-4, 8);
  const std::vector<uint8_t> pixels = DrainCoverage(*Fill(path, {-4, 0, 4, 8}), {-4, 0, 4, 8});
  EXPECT_EQ(pixels[6 * 8 + 1], 255);  // (-3, 6) lies in the second triangle
}

}  // namespace
}  // namespace scryva
