#include "fonts/programs/truetype_glyph_loader.h"

#include <gtest/gtest.h>

#include <vector>

#include "fonts/programs/truetype_font_program.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/fonts/programs/truetype_fixture.h"
#include "tests/support/engine_scope.h"
#include "tests/support/sfnt_writer.h"

namespace scryva::testing {
namespace {

constexpr Fixed kOne = kFixedOne;
// 10 pixels per em, y up; the font's em is 1000 units, so a unit is 0.01 pixel.
// One 26.6 unit on the hinting grid (four times the device size) in device 16.16: divisions
// there truncate.
constexpr Fixed kHintUnit = 256;
constexpr FixedMatrix kTenPixels{10 * kOne, 0, 0, 10 * kOne, 0, 0};

RecordedPoint P(double x, double y, OutlinePointKind kind) {
  return {static_cast<Fixed>(x * 65536), static_cast<Fixed>(y * 65536), kind};
}

class TrueTypeGlyphTest : public ::testing::Test {
 protected:
  // Runs `body` over a program built from `spec` (maxp and glyphs as given).
  void WithFont(const TrueTypeSpec& spec, const std::function<void(TrueTypeFontProgram&)>& body) {
    const FontBytes bytes(ctx, WriteTrueType(spec));
    RunInEngine(ctx, [&] {
      auto program = MakeTrueTypeProgram(ctx, bytes);
      Arena& arena = ctx.CurrentTask().TransientArena();
      ArenaCheckpoint checkpoint(arena);
      body(*program);
    });
  }

  TestEngine engine;
  EngineContext& ctx = engine.Context();
};

const SfntBytes kSquare = SimpleGlyph({{{100, 0}, {500, 0}, {500, 400}, {100, 400}}});

TEST_F(TrueTypeGlyphTest, SquareReachesTheDeviceThroughTheOutMatrix) {
  TrueTypeSpec spec;
  spec.glyphs = {kSquare, kSquare};
  // Upright (y down), y up, past 100 pixels per em, a quarter turn, a shear.
  const FixedMatrix matrices[] = {kTenPixels,
                                  {10 * kOne, 0, 0, -10 * kOne, 0, 0},
                                  {200 * kOne, 0, 0, 200 * kOne, 0, 0},
                                  {0, 10 * kOne, -10 * kOne, 0, 0, 0},
                                  {12 * kOne, 0, 3 * kOne, -12 * kOne, 0, 0}};
  for (const FixedMatrix& m : matrices) {
    WithFont(spec, [&](TrueTypeFontProgram& program) {
      const LoadedGlyph glyph = LoadDeviceGlyph(program, 1, m);
      // Font units through the matrix: a unit is 1/1000 em.
      const auto dev = [&](double x, double y, OutlinePointKind kind) {
        return P((m.a * x + m.c * y) / 65536 / 1000, (m.b * x + m.d * y) / 65536 / 1000, kind);
      };
      const std::vector<RecordedPoint> want = {dev(100, 0, kOutlineMove), dev(500, 0, kOutlineLine),
                                               dev(500, 400, kOutlineLine), dev(100, 400, kOutlineLine),
                                               dev(100, 0, kOutlineLine), {0, 0, kOutlineClose}};
      ASSERT_EQ(glyph.points.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(glyph.points[i].x, want[i].x, kHintUnit) << i << " " << m.a << " " << m.b;
        EXPECT_NEAR(glyph.points[i].y, want[i].y, kHintUnit) << i << " " << m.a << " " << m.b;
        EXPECT_EQ(glyph.points[i].kind, want[i].kind);
      }
    });
  }
}

TEST_F(TrueTypeGlyphTest, QuadraticContoursBecomeCubicSegments) {
  TrueTypeSpec spec;
  spec.units_per_em = 1024;  // 10 px at the hinting scale of 4: 40/1024 per unit
  spec.glyphs = {kSquare,  // glyph 0
                 // All off-curve: starts and ends at the midpoint of the first two points.
                 SimpleGlyph({{{0, 0, false}, {512, 0, false}, {512, 512, false}, {0, 512, false}}}),
                 // On, off, on: one cubic with controls at two thirds toward the off point.
                 SimpleGlyph({{{0, 0}, {512, 0, false}, {512, 512}}}),
                 // Two points: nothing.
                 SimpleGlyph({{{0, 0}, {512, 0}}}),
                 // First point off, second on: starts at the second, ends with the first.
                 SimpleGlyph({{{0, 512, false}, {0, 0}, {512, 0}}})};
  WithFont(spec, [&](TrueTypeFontProgram& program) {
    // At 256 per em on the hinting grid, a unit is a quarter pixel there: 512 units are 128
    // hinting pixels, 32 device pixels.
    const FixedMatrix m{64 * kOne, 0, 0, 64 * kOne, 0, 0};
    const double s = 64.0 / 1024;
    const auto dev = [&](double x, double y, OutlinePointKind k) { return P(x * s, y * s, k); };
    const LoadedGlyph ring = LoadDeviceGlyph(program, 1, m);
    ASSERT_EQ(ring.points.size(), 1u + 4 * 3 + 1);
    EXPECT_EQ(ring.points.front(), dev(256, 0, kOutlineMove));
    EXPECT_EQ(ring.points[12], dev(256, 0, kOutlineCurve));  // back at the start
    // First segment: control (A + 5P)/6 with A = (0, 0) off: (426.67, 0); end at (512, 256).
    EXPECT_NEAR(ring.points[1].x, dev(512.0 * 5 / 6, 0, kOutlineCurve).x, kHintUnit);
    EXPECT_EQ(ring.points[3], dev(512, 256, kOutlineCurve));

    const LoadedGlyph arc = LoadDeviceGlyph(program, 2, m);
    ASSERT_EQ(arc.points.size(), 1u + 3 + 1 + 1);
    EXPECT_EQ(arc.points[0], dev(0, 0, kOutlineMove));
    EXPECT_NEAR(arc.points[1].x, dev(1024.0 / 3, 0, kOutlineCurve).x, kHintUnit);
    EXPECT_EQ(arc.points[1].y, 0);
    EXPECT_NEAR(arc.points[2].y, dev(0, 512.0 / 3, kOutlineCurve).y, kHintUnit);
    EXPECT_EQ(arc.points[3], dev(512, 512, kOutlineCurve));
    EXPECT_EQ(arc.points[4], dev(0, 0, kOutlineLine));

    EXPECT_TRUE(LoadDeviceGlyph(program, 3, m).points.empty());

    const LoadedGlyph second = LoadDeviceGlyph(program, 4, m);
    ASSERT_EQ(second.points.size(), 1u + 1 + 3 + 1);
    EXPECT_EQ(second.points[0], dev(0, 0, kOutlineMove));
    EXPECT_EQ(second.points[1], dev(512, 0, kOutlineLine));
    EXPECT_EQ(second.points[4], dev(0, 0, kOutlineCurve));
    // Glyph 0 never draws.
    EXPECT_TRUE(LoadDeviceGlyph(program, 0, m).points.empty());
  });
}

TEST_F(TrueTypeGlyphTest, ComponentsArePlacedByOffsetsTransformsAndPoints) {
  TrueTypeSpec spec;
  spec.glyphs = {kSquare, kSquare,
                 // The square moved by (1000, 200).
                 CompositeGlyph({{0x3, 1, 1000, 200, {}}}, 1100, 200, 1500, 600),
                 // The square mirrored in x (scale -1 in x).
                 CompositeGlyph({{0x3, 1, 0, 0, {-16384, 16384}}}, -500, 0, -100, 400),
                 // Two squares, the second's point 0 on the first's point 2.
                 CompositeGlyph({{0x3, 1, 0, 0, {}}, {0x0, 1, 2, 0, {}}}, 100, 0, 900, 800),
                 // Half size, a word scale.
                 CompositeGlyph({{0x3, 1, 0, 0, {8192}}}, 50, 0, 250, 200)};
  WithFont(spec, [&](TrueTypeFontProgram& program) {
    const FixedMatrix m{100 * kOne, 0, 0, 100 * kOne, 0, 0};  // a unit is 0.1 pixel
    const auto first = [&](uint32_t glyph) { return LoadDeviceGlyph(program, glyph, m).points; };
    EXPECT_EQ(first(2)[0], P(110, 20, kOutlineMove));
    EXPECT_EQ(first(2)[2], P(150, 60, kOutlineLine));
    EXPECT_EQ(first(3)[0], P(-10, 0, kOutlineMove));
    EXPECT_EQ(first(3)[1], P(-50, 0, kOutlineLine));
    const std::vector<RecordedPoint> pair = first(4);
    ASSERT_EQ(pair.size(), 12u);
    EXPECT_EQ(pair[6], P(50, 40, kOutlineMove));
    EXPECT_EQ(pair[8], P(90, 80, kOutlineLine));
    EXPECT_EQ(first(5)[0], P(5, 0, kOutlineMove));
    EXPECT_EQ(first(5)[2], P(25, 20, kOutlineLine));
  });
}

// An offset scaled with its component: only when the record asks for it, and the
// unscaled flag wins over the scaled one.
TEST_F(TrueTypeGlyphTest, ScaledComponentOffsets) {
  struct Case {
    uint16_t flags;
    double x;  // the first point's device x at 0.1 pixel per unit
  };
  for (const Case& c : {Case{0x3, 25}, Case{0x3 | 0x800, 15}, Case{0x3 | 0x1000, 25}, Case{0x3 | 0x1800, 25}}) {
    TrueTypeSpec spec;
    spec.glyphs = {kSquare, kSquare, CompositeGlyph({{c.flags, 1, 200, 0, {8192}}}, 50, 0, 250, 200)};
    WithFont(spec, [&](TrueTypeFontProgram& program) {
      const LoadedGlyph glyph = LoadDeviceGlyph(program, 2, {100 * kOne, 0, 0, 100 * kOne, 0, 0});
      ASSERT_FALSE(glyph.points.empty());
      EXPECT_EQ(glyph.points[0], P(c.x, 0, kOutlineMove)) << c.flags;
    });
  }
}

// The advance phantom points: from the glyph's own metrics, or from a component with
// use-my-metrics (not moved by its offset).
TEST_F(TrueTypeGlyphTest, PhantomPointsCarryTheAdvance) {
  struct Case {
    uint16_t flags;
    int32_t advance;  // 26.6 on the hinting grid: 40 pixels per em, 1000 units
  };
  for (const Case& c : {Case{0x3, 700 * 40 * 64 / 1000}, Case{0x3 | 0x200, 500 * 40 * 64 / 1000}}) {
    TrueTypeSpec spec;
    spec.glyphs = {kSquare, kSquare, CompositeGlyph({{c.flags, 1, 100, 0, {}}}, 200, 0, 600, 400)};
    spec.advances = {600, 500, 700};
    WithFont(spec, [&](TrueTypeFontProgram& program) {
      ASSERT_EQ(GlyphLoadCode(program, 2), kGlyphLoaded);
      const GlyphZone& zone = program.LoadZone();
      const uint32_t n = zone.point_count;
      EXPECT_EQ(n, 4u);
      EXPECT_EQ(zone.current_x[n + 1] - zone.current_x[n], c.advance) << c.flags;
    });
  }
}

TEST_F(TrueTypeGlyphTest, UnitsPerEmOutsideTheScalersRangeDrawNothing) {
  for (uint16_t units : {8, 15, 16, 16384, 16385}) {
    TrueTypeSpec spec;
    spec.units_per_em = units;
    spec.glyphs = {kSquare, kSquare};
    WithFont(spec, [&](TrueTypeFontProgram& program) {
      const bool drawn = !LoadDeviceGlyph(program, 1, kTenPixels).points.empty();
      EXPECT_EQ(drawn, units >= 16 && units <= 16384) << units;
    });
  }
}

// Every glyph-load code, and what the loader draws then: nothing, with the identity as its
// out matrix.
TEST_F(TrueTypeGlyphTest, BrokenGlyphsGiveLoadCodesAndDrawNothing) {
  SfntBytes inverted = kSquare;
  inverted[7] = 0;  // xMax low byte: 500 -> 256, below... still above xMin; make it below:
  inverted[6] = 0;
  inverted[7] = 50;
  SfntBytes ends_backwards = SimpleGlyph({{{0, 0}, {10, 0}, {10, 10}}, {{0, 5}, {5, 5}, {5, 0}}});
  ends_backwards[13] = 1;  // the second contour ends at 1, before its start at 3
  SfntBytes minus_two = kSquare;
  minus_two[0] = 0xFF;
  minus_two[1] = 0xFE;
  std::vector<QuadContour> many(9, QuadContour{{0, 0}, {10, 0}, {10, 10}});
  SfntBytes too_many_points = SimpleGlyph({QuadContour(65, QuadPoint{1, 1})});
  struct Case {
    const char* name;
    SfntBytes glyph;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {"inverted box", inverted, kGlyphInvertedBox},
      {"contour ends before its start", ends_backwards, kGlyphBadPoints},
      {"more contours than maxp", SimpleGlyph(many), kGlyphBadContourCount},
      {"more points than maxp", too_many_points, kGlyphBadPoints},
      {"numberOfContours -2", minus_two, kGlyphBadContourKind},
      {"zero contours in more than a header", SfntBytes(12, 0), kGlyphBadContourCount},
      {"nested past maxComponentDepth", CompositeGlyph({{0x3, 6, 0, 0, {}}}, 0, 0, 10, 10), kGlyphComponentLimit},
      {"parent point past the loaded ones", CompositeGlyph({{0x3, 1, 0, 0, {}}, {0x0, 1, 4, 0, {}}}, 0, 0, 10, 10), kGlyphBadPoints},
      {"child point past its own", CompositeGlyph({{0x3, 1, 0, 0, {}}, {0x0, 1, 0, 9, {}}}, 0, 0, 10, 10), kGlyphBadPoints},
      {"more records than maxComponentElements", CompositeGlyph(std::vector<ComponentRecord>(6, {0x3, 1, 0, 0, {}}), 0, 0, 10, 10), kGlyphComponentLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrueTypeSpec spec;
    // Glyph 6 is two levels of composites over glyph 1, one more than the depth allows.
    spec.glyphs = {kSquare, kSquare, c.glyph, SfntBytes(), SfntBytes(),
                   CompositeGlyph({{0x3, 1, 0, 0, {}}}, 100, 0, 500, 400),
                   CompositeGlyph({{0x3, 5, 0, 0, {}}}, 100, 0, 500, 400)};
    spec.maxp[12] = 1;  // depth
    WithFont(spec, [&](TrueTypeFontProgram& program) {
      EXPECT_EQ(GlyphLoadCode(program, 2), c.code);
      const LoadedGlyph glyph = LoadDeviceGlyph(program, 2, kTenPixels);
      EXPECT_TRUE(glyph.points.empty());
      EXPECT_EQ(glyph.out, kIdentityMatrix);
    });
  }
}

TEST_F(TrueTypeGlyphTest, ThreeComponentsPassAMaxpLimitOfOne) {
  TrueTypeSpec spec;
  spec.glyphs = {kSquare, kSquare, CompositeGlyph(std::vector<ComponentRecord>(3, {0x3, 1, 0, 0, {}}), 100, 0, 500, 400)};
  spec.maxp[11] = 1;
  WithFont(spec, [&](TrueTypeFontProgram& program) {
    EXPECT_EQ(GlyphLoadCode(program, 2), kGlyphLoaded);
    EXPECT_EQ(LoadDeviceGlyph(program, 2, kTenPixels).points.size(), 18u);
  });
}

// Components that each name the glyph below four times, twelve levels deep: 4^12 leaves
// within the count and depth limits. The node bound ends the load.
TEST_F(TrueTypeGlyphTest, ExponentialComponentTreesAreBounded) {
  TrueTypeSpec spec;
  spec.glyphs = {kSquare, kSquare};
  for (uint16_t level = 2; level < 14; ++level) {
    spec.glyphs.push_back(CompositeGlyph(std::vector<ComponentRecord>(4, {0x3, static_cast<uint16_t>(level - 1), 0, 0, {}}), 100, 0, 500, 400));
  }
  spec.maxp = {64, 8, 60000, 60000, 2, 0, 0, 0, 0, 64, 0, 4, 16};
  WithFont(spec, [&](TrueTypeFontProgram& program) {
    EXPECT_EQ(GlyphLoadCode(program, 13), kGlyphComponentLimit);
    EXPECT_EQ(GlyphLoadCode(program, 5), kGlyphLoaded);  // 4^4 leaves load
  });
}

// Twenty levels of components that each nearly double the one below, with offsets: the
// coordinates saturate rather than overflow (the sanitizer build would report it).
TEST_F(TrueTypeGlyphTest, DeeplyScaledComponentsSaturate) {
  TrueTypeSpec spec;
  spec.glyphs = {kSquare, kSquare};
  for (uint16_t level = 2; level < 22; ++level) {
    spec.glyphs.push_back(CompositeGlyph({{0x3, static_cast<uint16_t>(level - 1), 30000, -30000, {0x7FFF}}}, 0, 0, 10, 10));
  }
  spec.maxp = {64, 8, 64, 8, 2, 0, 0, 0, 0, 64, 0, 4, 32};
  WithFont(spec, [&](TrueTypeFontProgram& program) {
    EXPECT_EQ(GlyphLoadCode(program, 21), kGlyphLoaded);
    EXPECT_FALSE(LoadDeviceGlyph(program, 21, {300 * kOne, 0, 0, 300 * kOne, 0, 0}).points.empty());
  });
}

TEST_F(TrueTypeGlyphTest, ShortDataAndEmptyGlyphs) {
  // A flag repeat past the last point is short data.
  SfntBytes repeat = SimpleGlyph({{{0, 0}, {10, 0}, {10, 10}}});
  repeat[14] = 0x09;
  repeat.insert(repeat.begin() + 15, 5);
  TrueTypeSpec spec;
  spec.glyphs = {kSquare, kSquare, repeat, SfntBytes()};
  WithFont(spec, [&](TrueTypeFontProgram& program) {
    EXPECT_RUNTIME_ERROR(ctx, GlyphLoadCode(program, 2), kMalformed);
    // An empty glyph loads and draws nothing.
    EXPECT_EQ(GlyphLoadCode(program, 3), kGlyphLoaded);
    EXPECT_TRUE(LoadDeviceGlyph(program, 3, kTenPixels).points.empty());
  });
  // Short offsets whose next entry lies below the current one: an empty glyph. A long
  // offset past "glyf" is short data.
  spec.index_to_loc_format = 0;
  auto tables = TrueTypeTables(spec);
  tables["loca"][6] = 0;
  tables["loca"][7] = 1;  // glyph 2 ends at 2 bytes
  const FontBytes bytes(ctx, WriteSfnt(tables));
  RunInEngine(ctx, [&] {
    auto program = MakeTrueTypeProgram(ctx, bytes);
    EXPECT_EQ(GlyphLoadCode(*program, 2), kGlyphLoaded);
    EXPECT_TRUE(LoadDeviceGlyph(*program, 2, kTenPixels).points.empty());
  });
  spec.index_to_loc_format = 1;
  tables = TrueTypeTables(spec);
  tables["loca"][12] = 0x10;  // glyph 2 ends far past the table
  const FontBytes past(ctx, WriteSfnt(tables));
  RunInEngine(ctx, [&] {
    auto program = MakeTrueTypeProgram(ctx, past);
    EXPECT_RUNTIME_ERROR(ctx, GlyphLoadCode(*program, 2), kMalformed);
  });
  // The last glyph's end two bytes past the table (its padding, which the table lacks):
  // the glyph is all there and draws.
  TrueTypeSpec last;
  last.glyphs = {kSquare, kSquare};
  tables = TrueTypeTables(last);
  SfntBytes& loca = tables["loca"];
  ASSERT_EQ(loca.size(), 12u);
  uint32_t end = (uint32_t{loca[8]} << 24) | (uint32_t{loca[9]} << 16) | (uint32_t{loca[10]} << 8) | loca[11];
  end += 2;
  for (int i = 0; i < 4; ++i) loca[8 + i] = static_cast<uint8_t>(end >> (24 - 8 * i));
  const FontBytes padded(ctx, WriteSfnt(tables));
  RunInEngine(ctx, [&] {
    auto program = MakeTrueTypeProgram(ctx, padded);
    EXPECT_EQ(GlyphLoadCode(*program, 1), kGlyphLoaded);
    EXPECT_FALSE(LoadDeviceGlyph(*program, 1, kTenPixels).points.empty());
  });
}

}  // namespace
}  // namespace scryva::testing
