#include "fonts/programs/multiple_master_font_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "fonts/programs/charstring_interpreter.h"
#include "pdf/io/data_source_stream.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/fonts/programs/outline_recorder.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

constexpr MultipleMasterFamily kFamilies[] = {MultipleMasterFamily::kSerif,
                                              MultipleMasterFamily::kSans};

uint32_t FlagsOf(MultipleMasterFamily family) {
  return family == MultipleMasterFamily::kSerif ? kFontFlagSerif : 0;
}

uint32_t GlyphNamed(const char* name) {
  for (uint32_t g = 0; g < kMultipleMasterGlyphCount; ++g) {
    if (std::strcmp(StandardGlyphName(g), name) == 0) return g;
  }
  ADD_FAILURE() << "no glyph " << name;
  return 0;
}

// Every glyph at its width in the regular master pair, as a request that sets all widths.
std::vector<uint16_t> UniformWidths(uint16_t width) {
  return std::vector<uint16_t>(kMultipleMasterGlyphCount, width);
}

// Draws a built-in glyph with explicit blend weights through the plain charstring drawing.
OutlineRecorder DrawAtWeights(CharstringProgram& program, uint32_t glyph, const Fixed weights[4]) {
  OutlineRecorder recorder;
  FixedMatrix residual;
  program.SetBlend(weights, 0);
  program.CharstringProgram::DrawGlyph(recorder, residual, glyph, FixedMatrix{});
  program.SetBlend(nullptr, 0);
  return recorder;
}

// What the bending's own run of the glyph's charstring draws under the glyph matrix `m`, as
// DrawGlyph would draw it without the shared program's kept outlines.
OutlineRecorder RunOwnCharstring(MultipleMasterFontProgram& program, uint32_t glyph,
                                 const FixedMatrix& m) {
  OutlineRecorder recorder;
  const MultipleMasterFontProgram::GlyphFit fit = program.FitGlyph(glyph);
  if (!fit.draw) return recorder;
  DataSourceStream stream(program.FontData(), 0);
  program.SetBlend(fit.fit.weights, fit.offset);
  const CharstringProgram::ResolvedGlyph resolved = program.ResolveGlyph(fit.drawn_glyph);
  const SplitMatrix split = SplitGlyphMatrix(ConcatMatrix(fit.matrix, m));
  RunCharstring(program, &stream, recorder, program.CharstringRange(&stream, resolved.glyph),
                *resolved.dict, split.interpreter, false, 0, 0);
  program.SetBlend(nullptr, 0);
  return recorder;
}

// The x extent of the dark run that the outline's polygon (curve control points taken as
// vertices) crosses first at height y, in design units.
double FirstRunAt(const OutlineRecorder& outline, double y) {
  std::vector<double> crossings;
  const auto& p = outline.points;
  size_t start = 0;
  for (size_t i = 0; i <= p.size(); ++i) {
    if (i == p.size() || p[i].kind == kOutlineClose || (i > start && p[i].kind == kOutlineMove)) {
      for (size_t a = start; a + 1 < i + 1 && a < i; ++a) {
        const size_t b = a + 1 < i ? a + 1 : start;
        const double ay = p[a].y / 65536.0, by = p[b].y / 65536.0;
        if ((ay <= y) != (by <= y)) {
          const double ax = p[a].x / 65536.0, bx = p[b].x / 65536.0;
          crossings.push_back(ax + (y - ay) * (bx - ax) / (by - ay));
        }
      }
      start = i + 1;
      if (i < p.size() && p[i].kind == kOutlineMove) start = i;
    }
  }
  std::sort(crossings.begin(), crossings.end());
  return crossings.size() >= 2 ? crossings[1] - crossings[0] : 0;
}

class MultipleMasterFontProgramTest : public ::testing::Test {
 protected:
  CountedHandle<MultipleMasterFontProgram> Make(const SubstitutionRequest& request,
                                                const std::vector<uint16_t>& widths) {
    return MakeCounted<MultipleMasterFontProgram>(ctx, ctx, request, widths);
  }
  TestEngine engine;
  EngineContext& ctx = engine.Context();
};

// The masters are point-compatible, each corner draws within its master's advance, and the
// names are the standard glyph list.
TEST_F(MultipleMasterFontProgramTest, MastersArePointCompatible) {
  RunInEngine(ctx, [&] {
    for (MultipleMasterFamily family : kFamilies) {
      auto program = Make({FlagsOf(family)}, UniformWidths(500));
      ASSERT_EQ(program->GlyphCount(), kMultipleMasterGlyphCount);
      ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
      const char* const* names = program->GlyphNames(ctx.CurrentTask().TransientArena());
      EXPECT_STREQ(names[1], "space");
      EXPECT_STREQ(names[229], "Euro");
      EXPECT_EQ(program->Base().GlyphOfSid(GlyphNamed("zcaron")), GlyphNamed("zcaron"));
      const MultipleMasterMetrics& metrics = program->Metrics();
      int drawn = 0;
      double extents[4] = {}, advances[4] = {};
      for (uint32_t g = 1; g < kMultipleMasterGlyphCount; ++g) {
        std::vector<OutlineRecorder> corners;
        for (int m = 0; m < 4; ++m) {
          Fixed weights[4] = {0, 0, 0, 0};
          weights[m] = kFixedOne;
          corners.push_back(DrawAtWeights(*program, g, weights));
        }
        const Fixed middle[4] = {kFixedOne / 4, kFixedOne / 4, kFixedOne / 4, kFixedOne / 4};
        corners.push_back(DrawAtWeights(*program, g, middle));
        for (const OutlineRecorder& other : corners) {
          ASSERT_EQ(other.points.size(), corners[0].points.size()) << StandardGlyphName(g);
          for (size_t i = 0; i < other.points.size(); ++i) {
            ASSERT_EQ(other.points[i].kind, corners[0].points[i].kind) << StandardGlyphName(g);
          }
        }
        if (corners[0].points.empty()) continue;
        ++drawn;
        for (int m = 0; m < 4; ++m) {
          Fixed left = kFixedMax, right = kFixedMin;
          for (const RecordedPoint& p : corners[m].points) {
            if (p.kind == kOutlineClose) continue;
            left = std::min(left, p.x);
            right = std::max(right, p.x);
          }
          // Each corner's outline lies over its own master's advance, give or take the
          // overhangs of glyphs like the fraction slash; a master drawn with another's deltas
          // (condensed against normal width) would not.
          const int advance = metrics.advance_widths[g][m];
          EXPECT_LE(right / 65536.0, advance + 250) << StandardGlyphName(g) << " master " << m;
          EXPECT_GE(left / 65536.0, -250) << StandardGlyphName(g) << " master " << m;
          EXPECT_GT(right - left, 0) << StandardGlyphName(g) << " master " << m;
          extents[m] += (right - left) / 65536.0;
          advances[m] += advance;
        }
      }
      EXPECT_GE(drawn, 225);  // all but .notdef and space
      // Over all glyphs, ink takes the same share of the advance at both widths of one
      // weight, and a larger share in the bold masters.
      double share[4];
      for (int m = 0; m < 4; ++m) share[m] = extents[m] / advances[m];
      EXPECT_NEAR(share[2], share[0], 0.03);
      EXPECT_NEAR(share[3], share[1], 0.03);
      EXPECT_GT(share[1], share[0]);
      EXPECT_GT(share[3], share[2]);
      EXPECT_GT(advances[2], advances[0] * 1.2);  // the width axis widens
      EXPECT_GT(advances[3], advances[1] * 1.2);
    }
  });
}

// The weight axis thickens stems: "l" and "H" measured on the drawn corners.
TEST_F(MultipleMasterFontProgramTest, StemsGrowWithWeight) {
  RunInEngine(ctx, [&] {
    for (MultipleMasterFamily family : kFamilies) {
      auto program = Make({FlagsOf(family)}, UniformWidths(500));
      const MultipleMasterMetrics& metrics = program->Metrics();
      for (int y = 0; y < 2; ++y) {
        const int light = 2 * y, bold = 2 * y + 1;
        EXPECT_LT(metrics.master_stems[light] * 3, metrics.master_stems[bold]);
        for (const char* name : {"l", "H", "I"}) {
          double stems[2];
          for (int i = 0; i < 2; ++i) {
            Fixed weights[4] = {0, 0, 0, 0};
            weights[i == 0 ? light : bold] = kFixedOne;
            stems[i] = FirstRunAt(DrawAtWeights(*program, GlyphNamed(name), weights), 250);
          }
          EXPECT_GT(stems[1], stems[0] * 3) << name;
          if (std::strcmp(name, "l") == 0) {
            EXPECT_NEAR(stems[0], metrics.master_stems[light], 2);
            EXPECT_NEAR(stems[1], metrics.master_stems[bold], 2);
          }
        }
      }
    }
  });
}

// For random widths and stems the drawn advance is the requested one within 1/1000 em:
// exactly, squeezed or centred. The blended width is recomputed from the weights.
TEST_F(MultipleMasterFontProgramTest, DrawnAdvanceIsTheRequestedWidth) {
  std::mt19937 random(27);
  std::uniform_int_distribution<int> width_of(1, 1400);
  std::uniform_int_distribution<int> stem_of(0, 400);
  int exact = 0;
  RunInEngine(ctx, [&] {
    for (MultipleMasterFamily family : kFamilies) {
      for (int round = 0; round < 6; ++round) {
        // Half the widths within the glyph's master range (mostly exact fits), half anywhere.
        const MultipleMasterMetrics& metrics = MultipleMasterFontMetrics(family);
        std::vector<uint16_t> widths(kMultipleMasterGlyphCount);
        for (uint32_t g = 0; g < kMultipleMasterGlyphCount; ++g) {
          const auto [low, high] = std::minmax({metrics.advance_widths[g][0], metrics.advance_widths[g][1],
                                                metrics.advance_widths[g][2], metrics.advance_widths[g][3]});
          const int w = round % 2 == 0 ? std::uniform_int_distribution<int>(low, high)(random) : width_of(random);
          widths[g] = static_cast<uint16_t>(std::max(1, w));
        }
        SubstitutionRequest request{FlagsOf(family), static_cast<uint16_t>(stem_of(random))};
        auto program = Make(request, widths);
        for (uint32_t g = 1; g < kMultipleMasterGlyphCount; ++g) {
          const auto fit = program->FitGlyph(g);
          ASSERT_TRUE(fit.draw);
          const MasterGroup& group =
              CapitalFormGlyph(g) == g ? program->CapGroup() : program->XHeightGroup();
          const double r = group.ratio / 65536.0;
          double blended = 0, stem = 0;
          for (int m = 0; m < 4; ++m) {
            blended += program->Metrics().advance_widths[fit.drawn_glyph][m] * r * (fit.fit.weights[m] / 65536.0);
            stem += group.stems[m] / 65536.0 * (fit.fit.weights[m] / 65536.0);
          }
          const double scale = fit.matrix.a / 65536.0 / r;
          double advance = blended * scale;
          switch (fit.fit.outcome) {
            case DesignFitOutcome::kExact:
              ++exact;
              EXPECT_NEAR(stem, program->StemV(), 0.5);
              EXPECT_EQ(fit.offset, 0);
              break;
            case DesignFitOutcome::kTooWide:
              EXPECT_LE(scale, 1.0);
              EXPECT_EQ(fit.offset, 0);
              break;
            case DesignFitOutcome::kTooNarrow:
              EXPECT_EQ(fit.matrix.a, group.ratio);
              // Centred: the outline moves by half the room left, on both sides.
              EXPECT_NEAR(2 * fit.offset / 65536.0 * r + blended, widths[g], 1.0);
              advance = widths[g];
              break;
          }
          EXPECT_NEAR(advance, widths[g], 1.0) << StandardGlyphName(g);
        }
      }
    }
  });
  EXPECT_GT(exact, 50);
}

// The serif font's glyphs carry limits: a stem lighter than its lightest master (StemV 20
// against 28) is met exactly beyond the square, the blend extrapolating, and the drawn "l"
// has that stem. Without the limits the same request stays on the square's side, heavier.
// The sans font has no limits.
TEST_F(MultipleMasterFontProgramTest, SerifGlyphsBlendBeyondTheSquareWithinTheirLimits) {
  RunInEngine(ctx, [&] {
    const MultipleMasterMetrics& serif = MultipleMasterFontMetrics(MultipleMasterFamily::kSerif);
    ASSERT_NE(serif.limits, nullptr);
    EXPECT_EQ(MultipleMasterFontMetrics(MultipleMasterFamily::kSans).limits, nullptr);
    const uint32_t l = GlyphNamed("l");
    ASSERT_GT(serif.limits[l][1], 0);  // room left of the square at full width
    // The width the full-width pair has at the stem 20, x below 0.
    const double x = (20.0 - serif.master_stems[2]) / (serif.master_stems[3] - serif.master_stems[2]);
    const double width = serif.advance_widths[l][2] + x * (serif.advance_widths[l][3] - serif.advance_widths[l][2]);
    std::vector<uint16_t> widths = UniformWidths(500);
    widths[l] = static_cast<uint16_t>(std::lround(width));
    auto program = Make({kFontFlagSerif, 20}, widths);
    ASSERT_EQ(program->StemV(), 20);
    const auto fit = program->FitGlyph(l);
    ASSERT_EQ(fit.fit.outcome, DesignFitOutcome::kExact);
    EXPECT_LT(fit.fit.x, 0);
    EXPECT_LT(std::min(fit.fit.weights[1], fit.fit.weights[3]), 0);
    const OutlineRecorder drawn = DrawAtWeights(*program, l, fit.fit.weights);
    EXPECT_NEAR(FirstRunAt(drawn, 250), 20, 2);

    Fixed master_widths[4];
    for (int m = 0; m < 4; ++m) {
      master_widths[m] = static_cast<Fixed>(int64_t{serif.advance_widths[l][m]} *
                                            program->XHeightGroup().ratio);
    }
    const DesignFit square = FitDesignPoint(program->XHeightGroup().stems, master_widths,
                                            20 * kFixedOne, widths[l] * kFixedOne);
    EXPECT_NE(square.outcome, DesignFitOutcome::kExact);
    EXPECT_GE(square.x, 0);
  });
}

struct RequestCase {
  MultipleMasterFamily family;
  uint16_t stem_v;
  uint16_t x_height;
  int16_t italic_angle;
  int32_t expected_stem_v;
  int32_t expected_x_height;  // -1: the masters' x-height
  Fixed expected_slant;
};

TEST_F(MultipleMasterFontProgramTest, ClampsTheRequest) {
  const RequestCase cases[] = {
      {MultipleMasterFamily::kSans, 0, 0, 0, -2, -1, 0},
      {MultipleMasterFamily::kSerif, 0, 0, 0, -2, -1, 0},
      {MultipleMasterFamily::kSans, 400, 1, -12, 300, 300, 13930},
      {MultipleMasterFamily::kSerif, 10, 299, 60, 20, 300, -kFixedOne},
      {MultipleMasterFamily::kSans, 65535, 65535, -32768, 300, -1, kFixedOne},
      {MultipleMasterFamily::kSerif, 120, 450, 12, 120, 450, -13930},
  };
  RunInEngine(ctx, [&] {
    for (const RequestCase& c : cases) {
      SubstitutionRequest request{FlagsOf(c.family), c.stem_v, 0, c.x_height, c.italic_angle};
      auto program = Make(request, UniformWidths(600));
      const MultipleMasterMetrics& metrics = program->Metrics();
      EXPECT_EQ(program->Family(), c.family);
      EXPECT_EQ(program->StemV(), c.expected_stem_v == -2 ? metrics.default_stem_v : c.expected_stem_v);
      EXPECT_EQ(program->XHeight(), c.expected_x_height == -1 ? metrics.x_height : c.expected_x_height);
      EXPECT_EQ(program->Slant(), c.expected_slant);
      EXPECT_EQ(program->CapHeight(), c.family == MultipleMasterFamily::kSerif ? 662 : 718);
      EXPECT_LE(program->CapGroup().ratio, kFixedOne);
      EXPECT_LE(program->XHeightGroup().ratio, kFixedOne);
    }
  });
  EXPECT_EQ(SlantOfItalicAngle(-45), kFixedOne);
  EXPECT_EQ(SlantOfItalicAngle(45), -kFixedOne);
  EXPECT_EQ(SlantOfItalicAngle(-1), 1143);
}

// StemV 400 is limited to 300, which no master reaches: the corner with the least
// 5 |stem error| + |width error| is taken, compared from the last corner to the first.
TEST_F(MultipleMasterFontProgramTest, UnreachableStemTakesTheBestCorner) {
  RunInEngine(ctx, [&] {
    for (uint16_t width : {400, 700, 1000}) {
      auto program = Make({0, 400}, UniformWidths(width));
      ASSERT_EQ(program->StemV(), 300);
      const uint32_t h = GlyphNamed("H");
      const auto fit = program->FitGlyph(h);
      const MasterGroup& group = program->CapGroup();
      const int corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
      int best = 3;
      double best_error = 1e18;
      for (int m = 3; m >= 0; --m) {
        const double w = program->Metrics().advance_widths[h][m] * (group.ratio / 65536.0);
        const double error = 5 * std::fabs(group.stems[m] / 65536.0 - 300) + std::fabs(w - width);
        if (error < best_error) {
          best = m;
          best_error = error;
        }
      }
      EXPECT_NE(fit.fit.outcome, DesignFitOutcome::kExact);
      EXPECT_EQ(fit.fit.x, corners[best][0] * kFixedOne) << width;
      EXPECT_EQ(fit.fit.y, corners[best][1] * kFixedOne) << width;
      EXPECT_EQ(fit.fit.weights[best], kFixedOne) << width;
    }
  });
}

// A sans request without StemV and XHeight draws lowercase at ratio 1.0 with the default stem.
TEST_F(MultipleMasterFontProgramTest, DefaultRequestDrawsLowercaseUnscaled) {
  RunInEngine(ctx, [&] {
    auto program = Make({}, UniformWidths(550));
    EXPECT_EQ(program->XHeightGroup().ratio, kFixedOne);
    EXPECT_EQ(program->StemV(), program->Metrics().default_stem_v);
    const auto fit = program->FitGlyph(GlyphNamed("n"));
    EXPECT_EQ(fit.matrix.d, kFixedOne);
    EXPECT_EQ(fit.drawn_glyph, GlyphNamed("n"));
  });
}

TEST_F(MultipleMasterFontProgramTest, SmallCapsDrawTheCapitalAtTheXHeightRatio) {
  RunInEngine(ctx, [&] {
    auto program = Make({kFontFlagSmallCap, 0, 0, 480}, UniformWidths(600));
    const Fixed expected = static_cast<Fixed>((int64_t{480} << 16) / program->Metrics().cap_height);
    EXPECT_EQ(program->XHeightGroup().ratio, expected);
    const auto a = program->FitGlyph(GlyphNamed("a"));
    EXPECT_EQ(a.drawn_glyph, GlyphNamed("A"));
    EXPECT_EQ(a.matrix.d, expected);
    const auto capital = program->FitGlyph(GlyphNamed("A"));
    EXPECT_EQ(capital.matrix.d, program->CapGroup().ratio);
    // The small capital is the capital's outline, lower by the ratio.
    OutlineRecorder small, large;
    FixedMatrix residual;
    program->DrawGlyph(small, residual, GlyphNamed("a"), FixedMatrix{});
    program->DrawGlyph(large, residual, GlyphNamed("A"), FixedMatrix{});
    ASSERT_EQ(small.points.size(), large.points.size());
    Fixed small_top = 0, large_top = 0;
    for (size_t i = 0; i < small.points.size(); ++i) {
      small_top = std::max(small_top, small.points[i].y);
      large_top = std::max(large_top, large.points[i].y);
    }
    const double ratio = static_cast<double>(expected) / program->CapGroup().ratio;
    EXPECT_NEAR(small_top / 65536.0, large_top / 65536.0 * ratio, 1.0);
    // All caps: lowercase at the cap ratio.
    auto all_caps = Make({kFontFlagAllCap}, UniformWidths(600));
    EXPECT_EQ(all_caps->XHeightGroup().ratio, all_caps->CapGroup().ratio);
    EXPECT_EQ(all_caps->FitGlyph(GlyphNamed("b")).drawn_glyph, GlyphNamed("B"));
  });
}

TEST_F(MultipleMasterFontProgramTest, ZeroWidthDrawsNothingAndNarrowGlyphsAreCentred) {
  RunInEngine(ctx, [&] {
    std::vector<uint16_t> widths = UniformWidths(0);
    const uint32_t i = GlyphNamed("i");
    widths[i] = 1200;  // far wider than any blend of "i"
    // A lowered x-height scales lowercase by 300 / x-height: the offset must not be scaled
    // by it twice.
    auto program = Make({0, 0, 0, 300}, widths);
    ASSERT_LT(program->XHeightGroup().ratio, kFixedOne);
    OutlineRecorder nothing;
    FixedMatrix residual;
    program->DrawGlyph(nothing, residual, GlyphNamed("m"), FixedMatrix{});
    EXPECT_TRUE(nothing.points.empty());
    const auto fit = program->FitGlyph(i);
    ASSERT_EQ(fit.fit.outcome, DesignFitOutcome::kTooNarrow);
    const double r = program->XHeightGroup().ratio / 65536.0;
    EXPECT_NEAR(fit.offset / 65536.0 * r, (1200 - fit.fit.blended_width / 65536.0) / 2, 0.01);
    // The drawn outline sits in the middle of the 1200 units.
    OutlineRecorder centred;
    program->DrawGlyph(centred, residual, i, FixedMatrix{});
    Fixed left = kFixedMax, right = kFixedMin;
    for (const RecordedPoint& p : centred.points) {
      if (p.kind == kOutlineClose) continue;
      left = std::min(left, p.x);
      right = std::max(right, p.x);
    }
    EXPECT_NEAR((left + right) / 2 / 65536.0, 600, 40);
    EXPECT_EQ(program->BlendWeights(), nullptr);  // the weights are taken away after drawing
  });
}

// Widths up to 65535 units do not fit 16.16: the fit stops at 16383 units and centres the
// glyph there, under the smallest ratio (small caps at the lowest x-height) too.
TEST_F(MultipleMasterFontProgramTest, HugeWidthsAreLimited) {
  RunInEngine(ctx, [&] {
    for (uint32_t flags : {0u, kFontFlagSerif | kFontFlagSmallCap}) {
      auto program = Make({flags, 0, 0, 300}, UniformWidths(65535));
      for (const char* name : {"a", "W"}) {
        const auto fit = program->FitGlyph(GlyphNamed(name));
        ASSERT_EQ(fit.fit.outcome, DesignFitOutcome::kTooNarrow) << name;
        const MasterGroup& group = CapitalFormGlyph(GlyphNamed(name)) == GlyphNamed(name)
                                       ? program->CapGroup() : program->XHeightGroup();
        EXPECT_NEAR(2 * (fit.offset / 65536.0) * (group.ratio / 65536.0) + fit.fit.blended_width / 65536.0,
                    16383, 1.0) << name;
        OutlineRecorder outline;
        FixedMatrix residual;
        program->DrawGlyph(outline, residual, GlyphNamed(name), FixedMatrix{kFixedOne / 1000, 0, 0, kFixedOne / 1000, 0, 0});
        EXPECT_FALSE(outline.points.empty());
      }
    }
  });
}

TEST_F(MultipleMasterFontProgramTest, BoxHoldsTheWidestGlyphAndTheSlant) {
  RunInEngine(ctx, [&] {
    auto upright = Make({}, UniformWidths(500));
    std::vector<uint16_t> widths = UniformWidths(500);
    widths[5] = 65535;
    auto wide = Make({0, 0, 0, 0, -12}, widths);
    const FixedRect a = upright->BoundingBox();
    const FixedRect b = wide->BoundingBox();
    // 65.535 em wide, then slanted by tan 12 degrees over the box's height.
    EXPECT_NEAR(b.x1 / 65536.0, 65.535 + a.y1 / 65536.0 * 13930 / 65536.0, 0.01);
    EXPECT_LT(b.x0, a.x0);
    EXPECT_GE(wide->MemorySize(), sizeof(MultipleMasterFontProgram));
  });
}

// A page of many substitutes draws the same glyphs in many bendings, each weighing the masters
// its own way. Each glyph's charstring runs once per engine; every other drawing of it redraws
// the outline that run kept, under the bending's own weights, offset, slant and stem hints,
// point for point what the bending's own run of the charstring draws (accented glyphs, which
// keep no outline, included).
TEST_F(MultipleMasterFontProgramTest, BendingsRunEachGlyphsCharstringOnce) {
  RunInEngine(ctx, [&] {
    // 12 pixels per em through the thousandth font matrix: the stem hints fit the grid.
    const FixedMatrix m{786, 0, 0, 786, 0, 0};
    const char* const letters[] = {"a", "g", "m", "B", "S", "period"};
    constexpr int kBendings = 20;
    for (MultipleMasterFamily family : kFamilies) {
      SCOPED_TRACE(FlagsOf(family));
      std::vector<CountedHandle<MultipleMasterFontProgram>> bendings;
      for (int k = 0; k < kBendings; ++k) {
        std::vector<uint16_t> widths(kMultipleMasterGlyphCount);
        for (uint32_t g = 0; g < kMultipleMasterGlyphCount; ++g) {
          widths[g] = static_cast<uint16_t>(250 + (g * 13 + k * 37) % 600);
        }
        const SubstitutionRequest request{FlagsOf(family), static_cast<uint16_t>(40 + 9 * k), 0,
                                          0, static_cast<int16_t>(k % 3 == 0 ? -12 : 0)};
        bendings.push_back(Make(request, widths));
      }
      const MasterOutlineProgram& shared = bendings[0]->Base();
      const uint64_t runs_before = shared.CharstringRuns();
      for (const char* name : letters) {
        for (auto& bending : bendings) {
          OutlineRecorder drawn;
          FixedMatrix residual;
          bending->DrawGlyph(drawn, residual, GlyphNamed(name), m);
          ASSERT_FALSE(drawn.points.empty()) << name;
          EXPECT_EQ(drawn.points, RunOwnCharstring(*bending, GlyphNamed(name), m).points)
              << name;
        }
      }
      EXPECT_EQ(shared.CharstringRuns() - runs_before, std::size(letters));
      // Every glyph in a few bendings draws as its own run would.
      for (uint32_t g = 1; g < kMultipleMasterGlyphCount; ++g) {
        for (int k = 0; k < kBendings; k += 7) {
          OutlineRecorder drawn;
          FixedMatrix residual;
          bendings[k]->DrawGlyph(drawn, residual, g, m);
          EXPECT_EQ(drawn.points, RunOwnCharstring(*bendings[k], g, m).points) << g;
        }
      }
    }
  });
}

}  // namespace
}  // namespace scryva::testing
