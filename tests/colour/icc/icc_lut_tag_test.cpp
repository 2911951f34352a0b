#include "colour/icc/icc_lut_tag.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "colour/icc/clut_stage.h"
#include "colour/icc/icc_profile.h"
#include "colour/icc/icc_signature.h"
#include "tests/colour/icc/icc_fixture.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tools/data/icc_writer.h"

namespace scryva {
namespace {

using icc::AbLut;
using icc::Bytes;
using icc::LegacyLut;
using icc::ProfileWriter;
using icc::Sig;
using testing::ProfileBytes;

Bytes ProfileWithLut(const Bytes& element, const char (&space)[5] = "RGB ") {
  ProfileWriter writer;
  writer.color_space = Sig(space);
  writer.pcs = Sig("Lab ");
  writer.AddTag(Sig("A2B0"), element);
  return writer.Build();
}

struct LutCase {
  std::string name;
  std::function<Bytes()> element;
  int expected;  // -1: accepted
};

std::ostream& operator<<(std::ostream& out, const LutCase& c) { return out << c.name; }

class LutLimitTest : public ::testing::TestWithParam<LutCase> {};

TEST_P(LutLimitTest, RefusesWithItsCode) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const ProfileBytes bytes(ctx, ProfileWithLut(GetParam().element()));
  if (GetParam().expected < 0) {
    EXPECT_NO_ENGINE_ERROR(ctx, bytes.Parse(ctx)->luts[kIccA2B0]->MemorySize());
  } else {
    EXPECT_RUNTIME_ERROR(ctx, bytes.Parse(ctx), GetParam().expected);
  }
}

LegacyLut Legacy(int inputs, int outputs, int grid = 2) {
  LegacyLut lut;
  lut.inputs = inputs;
  lut.outputs = outputs;
  lut.grid = grid;
  std::vector<int> grids(static_cast<size_t>(inputs), grid);
  lut.clut = icc::GridSamples(inputs, outputs, grids, [](const double* in, int) { return in[0]; });
  return lut;
}

AbLut AToB(int inputs, int outputs) {
  AbLut lut;
  lut.inputs = inputs;
  lut.outputs = outputs;
  for (int i = 0; i < outputs; ++i) lut.b_curves.push_back(icc::CurvElement({}));
  return lut;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LutLimitTest,
    ::testing::Values(
        LutCase{"Mft1FiveInputs", [] { return icc::LegacyLutElement(Legacy(5, 3), true); }, kUnsupported},
        LutCase{"Mft1NoOutputs",
                [] {
                  LegacyLut lut = Legacy(3, 1);
                  lut.outputs = 0;
                  return icc::LegacyLutElement(lut, true);
                },
                kMalformed},
        LutCase{"Mft2Grid1", [] { return icc::LegacyLutElement(Legacy(3, 3, 1), false); }, kMalformed},
        LutCase{"Mft2FourToThree", [] { return icc::LegacyLutElement(Legacy(4, 3, 3), false); }, -1},
        LutCase{"Mft2OneInputEntry",
                [] {
                  LegacyLut lut = Legacy(3, 3);
                  lut.input_entries = 1;
                  return icc::LegacyLutElement(lut, false);
                },
                kMalformed},
        LutCase{"Mft2OneOutputEntry",
                [] {
                  LegacyLut lut = Legacy(3, 3);
                  lut.output_entries = 1;
                  return icc::LegacyLutElement(lut, false);
                },
                kMalformed},
        LutCase{"Mft2Entries4097",
                [] {
                  LegacyLut lut = Legacy(3, 3);
                  lut.input_entries = 4097;
                  return icc::LegacyLutElement(lut, false);
                },
                kMalformed},
        // 4 x 255^4 samples pass 32 bits: refused by the cap before anything is read.
        LutCase{"Mft2GridBeyondCap",
                [] {
                  LegacyLut lut = Legacy(4, 4, 2);
                  Bytes bytes = icc::LegacyLutElement(lut, false);
                  bytes[10] = 255;
                  return bytes;
                },
                kMalformed},
        // 17^4 x 4 = 334,084 samples are under the cap but beyond this element's data.
        LutCase{"GridBeyondData",
                [] {
                  LegacyLut lut = Legacy(4, 4, 2);
                  Bytes bytes = icc::LegacyLutElement(lut, false);
                  bytes[10] = 17;
                  return bytes;
                },
                kMalformed},
        LutCase{"AbWithoutGridSameCounts", [] { return icc::AbLutElement(AToB(3, 3)); }, -1},
        LutCase{"AbWithoutGridOtherCounts", [] { return icc::AbLutElement(AToB(3, 4)); }, kMalformed},
        LutCase{"AbMatrixBesideFourCurves",
                [] {
                  AbLut lut = AToB(4, 4);
                  lut.matrix = std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0.1, 0, 0};
                  return icc::AbLutElement(lut);
                },
                kMalformed},
        LutCase{"AbGrid1",
                [] {
                  AbLut lut = AToB(3, 3);
                  lut.grid = {2, 1, 2};
                  lut.clut = std::vector<uint16_t>(12, 0);
                  return icc::AbLutElement(lut);
                },
                kMalformed},
        LutCase{"AbPrecision3",
                [] {
                  AbLut lut = AToB(3, 3);
                  lut.grid = {2, 2, 2};
                  lut.precision = 3;
                  lut.clut = std::vector<uint16_t>(24, 0);
                  return icc::AbLutElement(lut);
                },
                kMalformed},
        LutCase{"AbInputsZero", [] { return icc::AbLutElement(AToB(0, 3)); }, kMalformed}),
    [](const ::testing::TestParamInfo<LutCase>& p) { return p.param.name; });

TEST(LutTagTest, ReadsLegacyTablesInOrder) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  LegacyLut lut = Legacy(3, 2, 3);
  lut.matrix[1] = 0.5;
  lut.input_entries = 3;
  lut.output_entries = 2;
  lut.input_tables = {{0, 1, 2}, {3, 4, 5}, {6, 7, 65535}};
  lut.output_tables = {{8, 9}, {10, 11}};
  const ProfileBytes bytes(ctx, ProfileWithLut(icc::LegacyLutElement(lut, false)));
  testing::RunInEngine(ctx, [&] {
    const IccProfileHandle profile = bytes.Parse(ctx);
    const auto& tag = static_cast<const IccLutTransform&>(*profile->luts[kIccA2B0]);
    EXPECT_TRUE(tag.IsLegacy());
    EXPECT_FALSE(tag.IsEightBit());
    EXPECT_EQ(tag.position, 128u + 4 + 12);
    EXPECT_EQ(tag.grid_points, 3);
    EXPECT_EQ(tag.matrix.m[0][1], kFixedHalf);
    ASSERT_EQ(tag.input_tables.Size(), 3u);
    EXPECT_EQ(tag.input_tables[2]->Samples()[2], 65536);
    EXPECT_EQ(tag.output_tables[1]->Samples()[0], 10);
    EXPECT_EQ(tag.clut->Count(), 2u * 27);
    EXPECT_EQ(tag.clut->Samples()[2 * 9], 32769);  // first input 0.5: 0x8000 widened
  });
}

TEST(LutTagTest, EightBitTablesWidenBy257) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const ProfileBytes bytes(ctx, ProfileWithLut(icc::LegacyLutElement(Legacy(3, 3), true)));
  testing::RunInEngine(ctx, [&] {
    const IccProfileHandle profile = bytes.Parse(ctx);
    const auto& tag = static_cast<const IccLutTransform&>(*profile->luts[kIccA2B0]);
    EXPECT_TRUE(tag.IsEightBit());
    EXPECT_EQ(tag.input_tables[0]->Count(), 256u);
    EXPECT_EQ(tag.input_tables[0]->Samples()[255], 65535);
    EXPECT_EQ(tag.clut->Samples()[3 * 4], 65535);  // corner (1, 0, 0), output 0
  });
}

TEST(LutTagTest, LargeGridsWaitUntilUsed) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  struct Case {
    int grid;
    bool deferred;
  };
  for (const Case c : {Case{17, true}, Case{9, false}}) {
    const ProfileBytes bytes(ctx, ProfileWithLut(icc::LegacyLutElement(Legacy(3, 3, c.grid), false)));
    testing::RunInEngine(ctx, [&] {
      const IccProfileHandle profile = bytes.Parse(ctx);
      const auto& tag = static_cast<const IccLutTransform&>(*profile->luts[kIccA2B0]);
      const uint64_t count = 3u * static_cast<uint64_t>(c.grid * c.grid * c.grid);
      EXPECT_EQ(tag.clut->Count(), count);
      EXPECT_EQ(tag.clut->IsDeferred(), c.deferred) << c.grid;
      // Only a deferred grid keeps the source, and the profile keeps it with it.
      EXPECT_EQ(static_cast<bool>(profile->source), c.deferred);
      // The caller, the deferred grid and the profile hold the source.
      if (c.deferred) {
        EXPECT_EQ(bytes.Source()->ReferenceCount(), 3);
      }
      // A copy of a deferred grid stays deferred on the same source; a copy of a loaded one
      // holds the same values.
      SharedTableHandle early_copy = IccSampleTable::Copy(ctx, *tag.clut);
      EXPECT_EQ(early_copy->IsDeferred(), c.deferred);
      EXPECT_EQ(early_copy->Count(), count);
      EXPECT_EQ(early_copy->Samples()[count - 1], 65536);
      early_copy.Release();
      const size_t before = profile->MemorySize();
      EXPECT_EQ(tag.clut->Samples()[0], 0);
      EXPECT_EQ(tag.clut->Samples()[count - 1], 65536);
      // A loaded grid lets go of the source.
      EXPECT_EQ(bytes.Source()->ReferenceCount(), c.deferred ? 2 : 1);
      EXPECT_EQ(IccSampleTable::Copy(ctx, *tag.clut)->Samples()[count - 1], 65536);
      const size_t after = profile->MemorySize();
      if (c.deferred) {
        EXPECT_GE(after, before + count * sizeof(Fixed));
      } else {
        EXPECT_EQ(after, before);
      }
    });
  }
}

TEST(LutTagTest, AbElementsReadTheirParts) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  AbLut lut;
  lut.a_to_b = false;
  lut.inputs = 3;
  lut.outputs = 4;
  lut.b_curves = {icc::CurvElement({}), icc::GammaCurve(2.0), icc::CurvElement({1, 2, 3})};
  lut.m_curves = {icc::ParaElement(0, {1.0}), icc::CurvElement({}), icc::CurvElement({})};
  lut.matrix = std::vector<double>{2, 0, 0, 0, 2, 0, 0, 0, 2, 0.25, 0, 0};
  lut.grid = {2, 3, 2};
  lut.precision = 1;
  lut.clut = icc::GridSamples(3, 4, lut.grid, [](const double* in, int o) { return o == 3 ? 1.0 : in[o]; });
  for (int i = 0; i < 4; ++i) lut.a_curves.push_back(icc::CurvElement({0, 65535}));
  const ProfileBytes bytes(ctx, ProfileWithLut(icc::AbLutElement(lut)));
  testing::RunInEngine(ctx, [&] {
    const IccProfileHandle profile = bytes.Parse(ctx);
    const auto& tag = static_cast<const IccLutAB&>(*profile->luts[kIccA2B0]);
    EXPECT_FALSE(tag.IsLegacy());
    EXPECT_FALSE(tag.IsAToB());
    ASSERT_EQ(tag.b_curves.Size(), 3u);
    EXPECT_EQ(tag.b_curves[1]->g, 2 * kFixedOne);
    EXPECT_EQ(tag.b_curves[2]->samples->Samples()[2], 3);
    EXPECT_EQ(tag.m_curves[0]->kind, IccCurveKind::kGamma);
    EXPECT_EQ(tag.a_curves.Size(), 4u);
    EXPECT_EQ(tag.matrix.m[0][0], 2 * kFixedOne);
    EXPECT_EQ(tag.matrix.m[0][3], kFixedOne / 4);
    ASSERT_EQ(tag.grid_points.Size(), 3u);
    EXPECT_EQ(tag.grid_points[1], 3);
    EXPECT_EQ(tag.clut->Count(), 4u * 12);
    EXPECT_EQ(tag.clut->Samples()[3], 65535);  // 8-bit 255
  });
}

// A matrix whose inverse needs row factors within 65/65536 of 1.0 to map the white is
// replaced by the normalised one; further off it stays as read.
TEST(LutTagTest, MatrixIsNormalisedOnlyNearTheWhite) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  struct Case {
    double scale;
    bool normalised;
  };
  for (const Case c : {Case{1.0005, true}, Case{1.01, false}}) {
    AbLut lut = AToB(3, 3);
    // Inverse rows sum to the D50 white divided by `scale`.
    const double w[3] = {63190 / 65536.0, 1.0, 54061 / 65536.0};
    lut.matrix = std::vector<double>{c.scale / w[0], 0, 0, 0, c.scale / w[1], 0, 0, 0, c.scale / w[2], 0, 0, 0};
    const ProfileBytes bytes(ctx, ProfileWithLut(icc::AbLutElement(lut)));
    testing::RunInEngine(ctx, [&] {
      const IccProfileHandle profile = bytes.Parse(ctx);
      const auto& tag = static_cast<const IccLutAB&>(*profile->luts[kIccA2B0]);
      const Fixed read = icc::ToS15(c.scale / w[0]);
      if (c.normalised) {
        EXPECT_NEAR(tag.matrix.m[0][0], icc::ToS15(1 / w[0]), 2) << c.scale;
      } else {
        EXPECT_EQ(tag.matrix.m[0][0], read) << c.scale;
      }
    });
  }
}

TEST(LutTagTest, IdentityLutIsAnIdentityGrid) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    const CountedHandle<IccLut8> lut = MakeIdentityLut(ctx);
    EXPECT_TRUE(lut->IsLegacy());
    EXPECT_TRUE(lut->IsEightBit());
    EXPECT_TRUE(lut->matrix.IsIdentity());
    const int32_t grid[3] = {2, 2, 2};
    EXPECT_TRUE(MakeClutStage(ctx, lut->clut, 3, 3, grid, kIccRgb, kIccRgb)->IsIdentity());
    EXPECT_TRUE(lut->input_tables.IsEmpty());
  });
}

}  // namespace
}  // namespace scryva
