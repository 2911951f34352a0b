// Strokes against cairo's: every join and cap, miter limits, dashes with phases, a looping
// curve, widths from half a pixel to 40 pixels, rotated and non-uniform matrices, and a thin
// round-joined curve under a large scale. Wherever cairo's pixel and its eight neighbours are
// all empty or all full, ours is the same. The whole sheet, with hairlines added, is kept as a
// golden image (SCRYVA_WRITE_GOLDENS=1 rewrites it; SCRYVA_GOLDEN_SHEET=DIR writes ours beside
// cairo's for looking at).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster/stroke_driver.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "scryva_build_paths.h"
#include "tests/support/cairo_stroke_reference.h"
#include "tests/support/coverage_raster.h"
#include "tests/support/path_builder.h"
#include "tests/support/png_image.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::GrayImage;
using testing::PathBuilder;
using testing::ReferenceStroke;
using testing::ToFixed;

constexpr int kSize = 80;
constexpr int kColumns = 6;

struct StrokeCase {
  const char* name;
  void (*build)(PathBuilder&);
  ReferenceStroke stroke;
};

void Zigzag(PathBuilder& b) { b.Move(10, 60).Line(30, 15).Line(45, 65).Line(70, 20); }
void SharpTurn(PathBuilder& b) { b.Move(8, 30).Line(72, 40).Line(8, 50); }
void Loop(PathBuilder& b) { b.Move(15, 70).Curve(85, 5, 0, 5, 70, 70); }
void Wave(PathBuilder& b) { b.Move(8, 40).Curve(25, 0, 45, 80, 72, 30); }
// The wave and the loop five times as large, for strokes over 90 units under a scale of 0.2.
void WideWave(PathBuilder& b) { b.Move(40, 200).Curve(125, 0, 225, 400, 360, 150); }
void WideLoop(PathBuilder& b) { b.Move(75, 350).Curve(425, 25, 0, 25, 350, 350); }
void Square(PathBuilder& b) { b.Move(15, 15).Line(65, 15).Line(65, 65).Line(15, 65).Close(); }
void Spiral(PathBuilder& b) {
  b.Move(40, 40);
  for (int i = 1; i <= 24; ++i) {
    const double a = i * 0.55, r = 1.3 * i;
    b.Line(40 + r * std::cos(a), 40 + r * std::sin(a));
  }
}
void Lines(PathBuilder& b) {
  for (int i = 0; i < 5; ++i) b.Move(8, 8 + i * 14.5).Line(72, 12 + i * 14.5);
}
void MoveClose(PathBuilder& b) {
  b.Move(20, 20).Close().Move(50, 50).Line(50, 50).Move(20, 55).Line(60, 25).Close();
}
// A small curve for the scale of 133 (0.6 units across).
void TinyCurve(PathBuilder& b) {
  b.Move(0.05, 0.5).Curve(0.15, 0.05, 0.3, 0.05, 0.35, 0.3).Curve(0.4, 0.55, 0.5, 0.55, 0.55, 0.1);
}

ReferenceStroke Stroke(double width, int cap, int join, double miter = 10,
                       std::vector<double> dashes = {}, double phase = 0) {
  ReferenceStroke s;
  s.width = width;
  s.cap = cap;
  s.join = join;
  s.miter_limit = miter;
  s.dashes = std::move(dashes);
  s.phase = phase;
  return s;
}
ReferenceStroke WithMatrix(ReferenceStroke s, double a, double b, double c, double d, double e,
                           double f) {
  s.m[0] = a, s.m[1] = b, s.m[2] = c, s.m[3] = d, s.m[4] = e, s.m[5] = f;
  return s;
}

std::vector<StrokeCase> Cases() {
  std::vector<StrokeCase> cases;
  const char* joins[] = {"miter", "round", "bevel"};
  const char* caps[] = {"butt", "round", "square"};
  static std::string names[9];
  for (int join = 0; join < 3; ++join) {
    for (int cap = 0; cap < 3; ++cap) {
      names[join * 3 + cap] = std::string(joins[join]) + "-" + caps[cap];
      cases.push_back({names[join * 3 + cap].c_str(), Zigzag, Stroke(9, cap, join)});
    }
  }
  cases.push_back({"miter-10", SharpTurn, Stroke(6, 0, 0, 10)});
  cases.push_back({"miter-1.5", SharpTurn, Stroke(6, 0, 0, 1.5)});
  cases.push_back({"loop", Loop, Stroke(12, 0, 1)});
  cases.push_back({"loop-thin", Loop, Stroke(2, 1, 0)});
  cases.push_back({"dash-phase-0", Wave, Stroke(4, 0, 0, 10, {8, 4}, 0)});
  cases.push_back({"dash-phase-5", Wave, Stroke(4, 1, 0, 10, {8, 4}, 5)});
  cases.push_back({"dash-odd", Spiral, Stroke(3, 2, 1, 10, {5}, 0)});
  cases.push_back({"dash-square", Square, Stroke(5, 0, 0, 10, {12, 6}, 3)});
  cases.push_back({"dash-corner", Square, Stroke(5, 0, 0, 10, {10, 5, 5, 5}, 0)});
  cases.push_back({"widths", Lines, Stroke(0.5, 0, 0)});
  cases.push_back({"width-1", Lines, Stroke(1, 1, 0)});
  cases.push_back({"width-3", Lines, Stroke(3, 2, 0)});
  cases.push_back({"width-40", Wave, Stroke(40, 1, 1)});
  cases.push_back({"spiral", Spiral, Stroke(2.5, 0, 0)});
  cases.push_back({"dots", MoveClose, Stroke(8, 1, 1)});
  cases.push_back({"rotated", Square,
                   WithMatrix(Stroke(6, 0, 0), 0.866, 0.5, -0.5, 0.866, 34, -15)});
  cases.push_back({"non-uniform", Wave, WithMatrix(Stroke(2, 0, 1), 0.5, 0, 0, 1.6, 20, -25)});
  cases.push_back({"non-uniform-dash", Zigzag,
                   WithMatrix(Stroke(2, 1, 0, 10, {6, 3}, 1), 1, 0, 0.3, 0.4, 0, 25)});
  cases.push_back({"thin-under-133", TinyCurve,
                   WithMatrix(Stroke(0.006, 1, 1), 133, 0, 0, 133, 3, 3)});
  // Over 90 units wide: curves offset by fitted cubics.
  cases.push_back({"wide-wave", WideWave, WithMatrix(Stroke(200, 1, 1), 0.2, 0, 0, 0.2, 0, 0)});
  cases.push_back({"wide-loop", WideLoop, WithMatrix(Stroke(100, 0, 0), 0.2, 0, 0, 0.2, 0, 0)});
  return cases;
}

// Device matrix of a case as 16.16.
FixedMatrix ToMatrix(const ReferenceStroke& s) {
  return {ToFixed(s.m[0]), ToFixed(s.m[1]), ToFixed(s.m[2]),
          ToFixed(s.m[3]), ToFixed(s.m[4]), ToFixed(s.m[5])};
}

class StrokeCairoTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  std::vector<uint8_t> Ours(const PackedPath& path, const ReferenceStroke& s) {
    ArenaCheckpoint checkpoint(arena());
    StrokeParams p(ctx());
    p.line_width = ToFixed(s.width);
    p.line_cap = s.cap;
    p.line_join = s.join;
    p.miter_limit = ToFixed(s.miter_limit);
    p.dash_count = static_cast<int32_t>(s.dashes.size());
    p.dash_lengths.Resize(s.dashes.size());
    for (size_t i = 0; i < s.dashes.size(); ++i) p.dash_lengths[i] = ToFixed(s.dashes[i]);
    p.dash_phase = ToFixed(s.phase);
    const IntRect area{0, 0, kSize, kSize};
    CoverageSource* source = CreateStrokeCoverage(ctx(), MakePaintExtent(area), path.begin(),
                                                  path.end(), p, ToMatrix(s), nullptr);
    return testing::DrainCoverage(*source, area);
  }

  testing::TestEngine engine;
};

void Paste(GrayImage& sheet, int index, const std::vector<uint8_t>& pixels) {
  const int x0 = (index % kColumns) * (kSize + 2);
  const int y0 = (index / kColumns) * (kSize + 2);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      sheet.pixels[static_cast<size_t>(y0 + y) * sheet.width + x0 + x] =
          static_cast<uint8_t>(255 - pixels[static_cast<size_t>(y) * kSize + x]);
    }
  }
}

GrayImage EmptySheet(int count) {
  const int rows = (count + kColumns - 1) / kColumns;
  GrayImage sheet{kColumns * (kSize + 2), rows * (kSize + 2), {}};
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height, 128);
  return sheet;
}

TEST_F(StrokeCairoTest, SheetMatchesCairoAwayFromEdgesAndItsGolden) {
  std::vector<StrokeCase> cases = Cases();
  // Hairlines: no reference comparison (cairo draws them a pixel wide, anti-aliased).
  cases.push_back({"hairline", Zigzag, Stroke(0, 0, 0)});
  cases.push_back({"hairline-dashed", Wave, Stroke(0, 0, 0, 10, {6, 3}, 2)});
  cases.push_back({"hairline-rotated", Square,
                   WithMatrix(Stroke(0.1, 0, 0), 0.866, 0.5, -0.5, 0.866, 34, -15)});
  const size_t compared = cases.size() - 3;
  GrayImage ours_sheet = EmptySheet(static_cast<int>(cases.size()));
  GrayImage cairo_sheet = EmptySheet(static_cast<int>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    const StrokeCase& c = cases[i];
    PackedPath path(arena(), 16);
    PathBuilder builder(path);
    c.build(builder);
    const std::vector<uint8_t> ours = Ours(path, c.stroke);
    const std::vector<uint8_t> theirs =
        testing::CairoStroke(kSize, kSize, testing::ReferenceOps(path), c.stroke);
    Paste(ours_sheet, static_cast<int>(i), ours);
    Paste(cairo_sheet, static_cast<int>(i), theirs);
    if (i >= compared) continue;
    int mismatches = 0;
    for (int y = 1; y + 1 < kSize; ++y) {
      for (int x = 1; x + 1 < kSize; ++x) {
        bool all_empty = true, all_full = true;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const uint8_t v = theirs[static_cast<size_t>(y + dy) * kSize + x + dx];
            all_empty = all_empty && v == 0;
            all_full = all_full && v == 255;
          }
        }
        const uint8_t a = ours[static_cast<size_t>(y) * kSize + x];
        if ((all_empty && a != 0) || (all_full && a != 255)) {
          if (++mismatches <= 5) ADD_FAILURE() << c.name << " at " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << c.name;
  }
  if (const char* dir = std::getenv("SCRYVA_GOLDEN_SHEET")) {
    testing::WriteGrayPng(std::string(dir) + "/strokes.png", ours_sheet);
    testing::WriteGrayPng(std::string(dir) + "/strokes_cairo.png", cairo_sheet);
  }
  const std::string golden = std::string(SCRYVA_SOURCE_DIR) + "/tests/raster/goldens/strokes.png";
  const char* write = std::getenv("SCRYVA_WRITE_GOLDENS");
  if (write != nullptr && std::string(write) == "1") {
    ASSERT_TRUE(testing::WriteGrayPng(golden, ours_sheet));
    return;
  }
  const std::optional<GrayImage> expected = testing::ReadGrayPng(golden);
  ASSERT_TRUE(expected.has_value()) << "missing golden strokes.png";
  EXPECT_TRUE(expected->pixels == ours_sheet.pixels);
}

}  // namespace
}  // namespace scryva
