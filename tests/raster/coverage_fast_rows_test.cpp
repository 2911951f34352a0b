// The scan conversion's fast row walk (chains stepped through a whole pixel row, rows whose
// chains keep apart added chain by chain, coverage bytes read a row at a time) against the
// plain walk, grid row by grid row, read run by run: every byte must be the same, on both
// grids, under both fill rules and as hairlines.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster/coverage_source.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/coverage_raster.h"
#include "tests/support/path_builder.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::DrainCoverage;
using testing::PathBuilder;

enum class Kind { kPath, kGlyph, kHairline };

struct Shape {
  std::string name;
  std::function<void(PathBuilder&)> draw;
  FixedMatrix matrix = kIdentityMatrix;
  // The extent, and the window of it that is compared.
  IntRect extent{0, 0, 48, 48};
  IntRect window{0, 0, 48, 48};
};

// A repeatable stream of numbers in [0, 1).
class Numbers {
 public:
  explicit Numbers(uint32_t seed) : state_(seed) {}
  double Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) / 16777216.0;
  }

 private:
  uint32_t state_;
};

void Star(PathBuilder& b, double cx, double cy, double r) {
  for (int i = 0; i < 5; ++i) {
    const double angle = 0.5 + i * 4 * M_PI / 5;
    const double x = cx + r * std::cos(angle);
    const double y = cy + r * std::sin(angle);
    if (i == 0) {
      b.Move(x, y);
    } else {
      b.Line(x, y);
    }
  }
  b.Close();
}

// A circle of four curves; clockwise or not.
void Circle(PathBuilder& b, double cx, double cy, double r, bool clockwise) {
  const double k = 0.5523 * r;
  const double s = clockwise ? 1 : -1;
  b.Move(cx + r, cy)
      .Curve(cx + r, cy + s * k, cx + k, cy + s * r, cx, cy + s * r)
      .Curve(cx - k, cy + s * r, cx - r, cy + s * k, cx - r, cy)
      .Curve(cx - r, cy - s * k, cx - k, cy - s * r, cx, cy - s * r)
      .Curve(cx + k, cy - s * r, cx + r, cy - s * k, cx + r, cy)
      .Close();
}

void RandomPolygons(PathBuilder& b, uint32_t seed, int count, double size) {
  Numbers n(seed);
  for (int p = 0; p < count; ++p) {
    const int vertices = 3 + static_cast<int>(n.Next() * 12);
    for (int v = 0; v < vertices; ++v) {
      const double x = n.Next() * size;
      const double y = n.Next() * size;
      if (v == 0) {
        b.Move(x, y);
      } else if (n.Next() < 0.3) {
        b.Curve(n.Next() * size, n.Next() * size, n.Next() * size, n.Next() * size, x, y);
      } else {
        b.Line(x, y);
      }
    }
    b.Close();
  }
}

std::vector<Shape> Shapes() {
  std::vector<Shape> shapes;
  shapes.push_back({"empty", [](PathBuilder&) {}});
  shapes.push_back({"move only", [](PathBuilder& b) { b.Move(3, 3); }});
  shapes.push_back({"tiny triangle", [](PathBuilder& b) {
                      b.Move(10.1, 10.2).Line(10.4, 10.3).Line(10.2, 10.45).Close();
                    }});
  shapes.push_back({"pixel rectangle", [](PathBuilder& b) { b.Rect(4, 5, 30, 20); }});
  shapes.push_back({"grid row rectangle", [](PathBuilder& b) {
                      b.Rect(4.25, 5.0625, 30.75, 20.5).Rect(31.125, 2.25, 31.1875, 40);
                    }});
  shapes.push_back({"star", [](PathBuilder& b) { Star(b, 24, 24, 20); }});
  shapes.push_back({"circles", [](PathBuilder& b) {
                      Circle(b, 20, 20, 15, true);
                      Circle(b, 20, 20, 14.3, false);
                      Circle(b, 30, 30, 12, true);
                      Circle(b, 33, 30, 0.4, true);
                    }});
  shapes.push_back({"slivers", [](PathBuilder& b) {
                      b.Move(1, 3).Line(47, 3.05).Line(1, 3.1).Close();
                      b.Move(7, 1).Line(7.02, 47).Line(7.04, 1).Close();
                      b.Move(2, 40).Line(46, 10).Line(46, 10.01).Close();
                    }});
  // Bars closer than a pixel, and closer than a cell: chains that share cells.
  shapes.push_back({"comb", [](PathBuilder& b) {
                      for (int i = 0; i < 30; ++i) {
                        const double x = 2 + i * 1.37;
                        b.Rect(x, 2 + i * 0.3, x + 0.5 + (i % 4) * 0.02, 45 - i * 0.2);
                      }
                      for (int i = 0; i < 10; ++i) {
                        b.Move(10 + i * 0.05, 5).Line(30 + i * 0.04, 44).Line(30.01 + i * 0.04, 44);
                        b.Close();
                      }
                    }});
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    shapes.push_back({"random " + std::to_string(seed),
                      [seed](PathBuilder& b) { RandomPolygons(b, seed, 1 + seed % 4, 48); }});
  }
  // Many shapes reaching far beyond both sides: their sides lie on the clip borders.
  shapes.push_back({"beyond the borders", [](PathBuilder& b) {
                      for (int i = 0; i < 40; ++i) {
                        const double top = 0.125 * ((i * 13) % 72) - 1;
                        const double bottom = top + 0.5 + 0.25 * (i % 11);
                        const double side = i % 2 == 0 ? -20 - i : 70 + i;
                        const double tip = i % 2 == 0 ? 1.5 + i % 7 : 40.5 - i % 7;
                        b.Move(side, top).Line(tip, (top + bottom) / 2).Line(side, bottom).Close();
                      }
                    }});
  // Several tiles on either grid: a star 8400 pixels across, compared near two of its points
  // (the first window crosses from one tile to the next on both grids).
  {
    Shape huge{"huge", [](PathBuilder& b) { Star(b, 0, 0, 1); }};
    huge.matrix = {4500 * kFixedOne, 0, 0, 4500 * kFixedOne, 4600 * kFixedOne, 4600 * kFixedOne};
    huge.extent = {0, 0, 9200, 9200};
    huge.window = {8100, 6720, 8580, 6790};
    shapes.push_back(huge);
    huge.name = "huge, other window";
    huge.window = {7840, 1480, 7900, 1540};
    shapes.push_back(huge);
  }
  // Near the end of the 16.16 range.
  {
    Shape far{"far", [](PathBuilder& b) {
                Star(b, 0, 0, 20);
                Circle(b, 5, 5, 6, false);
              }};
    far.matrix = {kFixedOne, 0, 0, kFixedOne, 32700 * kFixedOne, -32720 * kFixedOne};
    far.extent = {32670, -32750, 32767, -32690};
    far.window = far.extent;
    shapes.push_back(far);
  }
  // Rotated and sheared.
  {
    Shape turned{"turned", [](PathBuilder& b) { RandomPolygons(b, 99, 3, 30); }};
    turned.matrix = {55000, 30000, -21000, 61000, 18 * kFixedOne, 2 * kFixedOne};
    shapes.push_back(turned);
  }
  return shapes;
}

class CoverageFastRowsTest : public ::testing::TestWithParam<Kind> {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  CoverageSource* Make(const Shape& shape, PathBuilder& builder, PackedPath& path,
                       bool even_odd) {
    const PaintExtent extent = MakePaintExtent(shape.extent);
    switch (GetParam()) {
      case Kind::kPath:
        return CreatePathCoverage(ctx(), extent, path.begin(), path.end(), shape.matrix,
                                  nullptr, even_odd);
      case Kind::kGlyph:
        return CreateGlyphCoverage(ctx(), extent, builder.Wide(), shape.matrix, nullptr,
                                   even_odd);
      case Kind::kHairline:
        return CreateHairlineCoverage(ctx(), extent, path.begin(), path.end(), shape.matrix,
                                      nullptr);
    }
    return nullptr;
  }

  testing::TestEngine engine;
};

TEST_P(CoverageFastRowsTest, EveryByteAsThePlainWalkGivesIt) {
  for (const Shape& shape : Shapes()) {
    for (bool even_odd : {false, true}) {
      if (GetParam() == Kind::kHairline && even_odd) continue;
      ArenaCheckpoint checkpoint(arena());
      PackedPath path(arena(), 16);
      PathBuilder builder(path);
      shape.draw(builder);
      CoverageSource* plain = Make(shape, builder, path, even_odd);
      plain->UsePlainRows();
      const std::vector<uint8_t> expected = DrainCoverage(*plain, shape.window);
      const std::vector<uint8_t> by_runs =
          DrainCoverage(*Make(shape, builder, path, even_odd), shape.window);
      CoverageSource* rows = Make(shape, builder, path, even_odd);
      const IntRect& w = shape.window;
      std::vector<uint8_t> by_rows(expected.size());
      for (int32_t y = w.y0; y < w.y1; ++y) {
        const size_t at = static_cast<size_t>(y - w.y0) * (w.x1 - w.x0);
        rows->ReadRow(y, w.x0, w.x1, by_rows.data() + at);
      }
      int covered = 0;
      for (uint8_t v : expected) covered += v != 0;
      const std::string what = shape.name + (even_odd ? " even-odd" : " nonzero");
      EXPECT_EQ(by_runs, expected) << what;
      EXPECT_EQ(by_rows, expected) << what;
      if (shape.name != "empty" && shape.name != "move only") {
        EXPECT_GT(covered, 0) << what;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, CoverageFastRowsTest,
                         ::testing::Values(Kind::kPath, Kind::kGlyph, Kind::kHairline),
                         [](const ::testing::TestParamInfo<Kind>& param) {
                           return std::string(param.param == Kind::kPath    ? "Path"
                                              : param.param == Kind::kGlyph ? "Glyph"
                                                                            : "Hairline");
                         });

}  // namespace
}  // namespace scryva
