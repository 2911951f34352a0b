#include "colour/color_space_family.h"

#include <gtest/gtest.h>

#include <string>

#include "colour/icc/icc_profile.h"
#include "tests/colour/icc/icc_fixture.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tools/data/icc_writer.h"

namespace scryva {
namespace {

TEST(ColorSpaceFamilyTest, NamesAndAbbreviations) {
  struct Case {
    const char* name;
    int32_t plain;
    int32_t with_abbreviations;
  };
  const Case cases[] = {
      {"DeviceRGB", kColorFamilyBasic, kColorFamilyBasic},
      {"CalCMYK", kColorFamilyBasic, kColorFamilyBasic},
      {"Pattern", kColorFamilyPattern, kColorFamilyPattern},
      {"Indexed", kColorFamilyIndexed, kColorFamilyIndexed},
      {"DeviceN", kColorFamilySpecial, kColorFamilySpecial},
      {"G", kColorFamilyNamed, kColorFamilyBasic},
      {"I", kColorFamilyNamed, kColorFamilyIndexed},
      {"CS0", kColorFamilyNamed, kColorFamilyNamed},
      {"devicergb", kColorFamilyNamed, kColorFamilyNamed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookupColorSpaceFamily(c.name, false), c.plain) << c.name;
    EXPECT_EQ(LookupColorSpaceFamily(c.name, true), c.with_abbreviations) << c.name;
  }
  for (const Fixed component : SharedInitialColor()) EXPECT_EQ(component, kFixedOne);
  EXPECT_GE(SharedInitialColor().size(), 32u);
}

// A profile is a colour space: its reference shares it, its component count and kind come
// from the data colour space, and it equals only itself.
TEST(ColorSpaceFamilyTest, ProfilesAreColourSpaces) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  icc::ProfileWriter writer;
  writer.color_space = icc::Sig("CMYK");
  writer.AddTag(icc::Sig("wtpt"), icc::XyzElement(0.9642, 1.0, 0.8249));
  const testing::ProfileBytes bytes(ctx, writer.Build());
  testing::RunInEngine(ctx, [&] {
    const IccProfileHandle profile = bytes.Parse(ctx);
    ColorSpaceRef ref;
    ref.family = kColorFamilyBasic;
    ref.space = profile;
    ref.component_count = profile->ComponentCount();
    ref.initial_color = SharedInitialColor().data();
    const ColorSpaceRef copy = ref;
    EXPECT_EQ(profile->ReferenceCount(), 3);
    EXPECT_EQ(copy.space->ComponentCount(), 4);
    EXPECT_TRUE(copy.space->IsSubtractive());
    EXPECT_FALSE(copy.space->IsIndexed());
    EXPECT_TRUE(copy.space->Equals(*profile));
    const IccProfileHandle twin = bytes.Parse(ctx);
    EXPECT_FALSE(twin->Equals(*profile));
    const Fixed range[8] = {0, kFixedOne, 0, kFixedOne, 0, kFixedOne, 0, kFixedOne};
    const size_t before = profile->MemorySize();
    profile->SetRange(range);
    EXPECT_EQ(profile->MemorySize(), before + sizeof(range));
    EXPECT_RUNTIME_ERROR(ctx, profile->SetRange(std::span<const Fixed>(range, 6)), kMalformed);
    // Neither profile has a table or model for its direction: no transform between them.
    EXPECT_RUNTIME_ERROR(ctx, profile->CreateSampleConverter(*twin, 0, kConverterForSamples, false),
                         kMalformed);
  });
}

}  // namespace
}  // namespace scryva
