#include "fonts/hinting/stem_hint_map.h"

#include <gtest/gtest.h>

#include "fonts/programs/cff_font_dict.h"
#include "tests/support/test_engine.h"

namespace scryva::testing {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

class StemHintMapTest : public ::testing::Test {
 protected:
  // A font dictionary with the usual baseline zone [-15, 0] and x-height zone [500, 515].
  CffFontDict Dict() {
    CffFontDict dict(engine.Context());
    dict.blue_values.count = 4;
    dict.blue_values.values[0] = F(-15);
    dict.blue_values.values[1] = F(0);
    dict.blue_values.values[2] = F(500);
    dict.blue_values.values[3] = F(515);
    return dict;
  }
  TestEngine engine;
};

TEST_F(StemHintMapTest, UnhintedGlyphsScaleLinearly) {
  StemHintMap map;
  map.Build(nullptr, 0, 0, HintMask{}, 0, BuildBlueZones(Dict(), F(0.0123)));
  EXPECT_EQ(map.EdgeCount(), 0);
  EXPECT_EQ(map.Map(F(250)), FixedMul(F(250), F(0.0123)));
  EXPECT_EQ(map.Map(F(-40)), FixedMul(F(-40), F(0.0123)));
}

TEST_F(StemHintMapTest, AStemMovesToTheNearerPixelBoundaryOfEitherEdge) {
  // At d = 0.01 the edges lie at 2.3 and 3.6 pixels: the lower one 0.3 above a boundary,
  // the upper one 0.4 below one. Down by 0.3 is the nearer move.
  const StemPair stem{F(230), F(360)};
  StemHintMap map;
  CffFontDict dict = Dict();
  dict.blue_values.count = 0;
  map.Build(&stem, 1, 0, HintMask{}, 0, BuildBlueZones(dict, F(0.01)));
  ASSERT_EQ(map.EdgeCount(), 2);
  EXPECT_EQ(map.Edge(0).device, F(2.0));
  EXPECT_NEAR(map.Edge(1).device, F(3.3), 64);
  // Between and beyond the edges the map stays linear with slope d.
  EXPECT_EQ(map.Map(F(230)), F(2.0));
  EXPECT_NEAR(map.Map(F(100)), F(0.7), 64);
  EXPECT_NEAR(map.Map(F(500)), F(4.7), 128);
}

TEST_F(StemHintMapTest, BaselineStemsLandOnTheZoneOrBelowIt) {
  // A stem whose lower edge overshoots the baseline by 10 units (at least BlueShift 7).
  const StemPair stem{F(-10), F(60)};
  {
    // Small size: d below the effective BlueScale, overshoot suppressed: exactly on the
    // flat position (the baseline, 0).
    StemHintMap map;
    const BlueZoneSet zones = BuildBlueZones(Dict(), F(0.02));
    ASSERT_TRUE(zones.suppress_overshoot);
    map.Build(&stem, 1, 0, HintMask{}, 0, zones);
    ASSERT_EQ(map.EdgeCount(), 2);
    EXPECT_EQ(map.Edge(0).device, zones.zones[0].flat);
    EXPECT_EQ(map.Edge(0).device, 0);
  }
  {
    // Large size: the overshoot shows as at least one pixel below the baseline.
    StemHintMap map;
    const BlueZoneSet zones = BuildBlueZones(Dict(), F(0.2));
    ASSERT_FALSE(zones.suppress_overshoot);
    map.Build(&stem, 1, 0, HintMask{}, 0, zones);
    ASSERT_EQ(map.EdgeCount(), 2);
    EXPECT_LE(map.Edge(0).device, zones.zones[0].flat - kFixedOne);
    // The stem keeps its device width.
    EXPECT_EQ(map.Edge(1).device - map.Edge(0).device, FixedMul(F(70), F(0.2)));
  }
}

TEST_F(StemHintMapTest, EdgesWithoutOvershootStayOnTheZoneEvenWithoutBlueShift) {
  CffFontDict dict = Dict();
  dict.blue_shift = 0;
  // The lower edge lies on the baseline, the flat side of the zone [-15, 0]: no overshoot.
  const StemPair stem{0, F(60)};
  StemHintMap map;
  const BlueZoneSet zones = BuildBlueZones(dict, kFixedOne);
  ASSERT_FALSE(zones.suppress_overshoot);
  map.Build(&stem, 1, 0, HintMask{}, 0, zones);
  ASSERT_EQ(map.EdgeCount(), 2);
  EXPECT_EQ(map.Edge(0).device, 0);
  EXPECT_EQ(map.Map(F(30)), F(30));
}

TEST_F(StemHintMapTest, OverlappingStemsKeepTheFirstInsertedAndZonesGoFirst) {
  CffFontDict dict = Dict();
  // Two overlapping stems; the second (in the x-height zone) is aligned and goes in first.
  const StemPair stems[] = {{F(400), F(480)}, {F(440), F(510)}};
  StemHintMap map;
  map.Build(stems, 2, 0, HintMask{}, 0, BuildBlueZones(dict, F(0.05)));
  ASSERT_EQ(map.EdgeCount(), 2);
  EXPECT_EQ(map.Edge(0).glyph, F(440));
  EXPECT_NE(map.Edge(0).kind & kAlignedEdge, 0);
  // Without zones the first one in order wins.
  dict.blue_values.count = 0;
  map.Build(stems, 2, 0, HintMask{}, 0, BuildBlueZones(dict, F(0.05)));
  ASSERT_EQ(map.EdgeCount(), 2);
  EXPECT_EQ(map.Edge(0).glyph, F(400));
}

TEST_F(StemHintMapTest, GhostStemsHaveOneEdge) {
  CffFontDict dict = Dict();
  dict.blue_values.count = 0;
  const StemPair top_ghost{F(700), F(680)};     // width -20: an upper edge at 700
  const StemPair bottom_ghost{F(21), F(0)};     // width -21: a lower edge at 0
  StemHintMap map;
  map.Build(&top_ghost, 1, 0, HintMask{}, 0, BuildBlueZones(dict, F(0.01)));
  ASSERT_EQ(map.EdgeCount(), 1);
  EXPECT_EQ(map.Edge(0).kind, 2);
  EXPECT_EQ(map.Edge(0).glyph, F(700));
  map.Build(&bottom_ghost, 1, 0, HintMask{}, 0, BuildBlueZones(dict, F(0.01)));
  ASSERT_EQ(map.EdgeCount(), 1);
  EXPECT_EQ(map.Edge(0).kind, 1);
  EXPECT_EQ(map.Edge(0).glyph, 0);
}

TEST_F(StemHintMapTest, MaskSelectsStemsAndStartYMovesThem) {
  CffFontDict dict = Dict();
  dict.blue_values.count = 0;
  const StemPair stems[] = {{F(100), F(150)}, {F(300), F(350)}};
  HintMask mask;
  mask.present = true;
  mask.bytes[0] = 0x40;  // the second stem only
  StemHintMap map;
  map.Build(stems, 2, 1, mask, F(20), BuildBlueZones(dict, F(0.1)));
  ASSERT_EQ(map.EdgeCount(), 2);
  EXPECT_EQ(map.Edge(0).glyph, F(320));
  // A mask that selects only vertical stems leaves the map linear.
  mask.bytes[0] = 0x20;
  map.Build(stems, 2, 1, mask, 0, BuildBlueZones(dict, F(0.1)));
  EXPECT_EQ(map.EdgeCount(), 0);
}

TEST_F(StemHintMapTest, BlueScaleFollowsTheTallestZone) {
  CffFontDict dict = Dict();
  dict.blue_values.values[0] = F(-100);  // a 100-unit zone: 1/100 is below 0.039625
  const BlueZoneSet zones = BuildBlueZones(dict, F(0.02));
  EXPECT_EQ(zones.blue_scale, FixedDiv(kFixedOne, F(100)));
  EXPECT_EQ(zones.count, 2);
  EXPECT_TRUE(zones.zones[0].is_bottom);
  EXPECT_FALSE(zones.zones[1].is_bottom);
}

}  // namespace
}  // namespace scryva::testing
