#include "colour/icc/icc_profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "colour/icc/icc_signature.h"
#include "tests/colour/icc/icc_fixture.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tools/data/icc_writer.h"

namespace scryva {
namespace {

using icc::Bytes;
using icc::ProfileWriter;
using icc::Sig;
using testing::ProfileBytes;

ProfileWriter GrayProfile() {
  ProfileWriter writer;
  writer.color_space = Sig("GRAY");
  writer.AddTag(Sig("wtpt"), icc::XyzElement(0.9642, 1.0, 0.8249));
  writer.AddTag(Sig("kTRC"), icc::GammaCurve(2.2));
  return writer;
}

// A case that builds a profile and expects an error code, or none (-1).
struct LimitCase {
  std::string name;
  std::function<Bytes()> build;
  int expected;
};

std::ostream& operator<<(std::ostream& out, const LimitCase& c) { return out << c.name; }

class ProfileLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ProfileLimitTest, RefusesWithItsCode) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const ProfileBytes bytes(ctx, GetParam().build());
  if (GetParam().expected < 0) {
    EXPECT_NO_ENGINE_ERROR(ctx, bytes.Parse(ctx));
  } else {
    EXPECT_RUNTIME_ERROR(ctx, bytes.Parse(ctx), GetParam().expected);
  }
}

Bytes WithTags(uint32_t count) {
  ProfileWriter writer = GrayProfile();
  const int desc = writer.AddTag(Sig("desc"), Bytes(12, 0));
  for (uint32_t i = 3; i < count; ++i) writer.AddSharedTag(Sig("desc"), desc);
  return writer.Build();
}

Bytes WithSpace(const char (&space)[5]) {
  ProfileWriter writer = GrayProfile();
  writer.color_space = Sig(space);
  return writer.Build();
}

Bytes Truncated(size_t keep) {
  Bytes bytes = GrayProfile().Build();
  bytes.resize(keep);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileLimitTest,
    ::testing::Values(
        LimitCase{"Header128NoTags",
                  [] {
                    ProfileWriter writer;
                    writer.declared_tag_count = 0;
                    Bytes bytes = writer.Build();
                    bytes.resize(132);
                    return bytes;
                  },
                  kMalformed},
        LimitCase{"Tags4096", [] { return WithTags(4096); }, -1},
        LimitCase{"Tags4097", [] { return WithTags(4097); }, kMalformed},
        LimitCase{"SizeBelow128",
                  [] {
                    ProfileWriter writer = GrayProfile();
                    writer.declared_size = 127;
                    return writer.Build();
                  },
                  kMalformed},
        LimitCase{"NoMagic",
                  [] {
                    ProfileWriter writer = GrayProfile();
                    writer.magic = Sig("ascp");
                    return writer.Build();
                  },
                  kMalformed},
        LimitCase{"SixColours", [] { return WithSpace("6CLR"); }, kUnsupported},
        LimitCase{"Hsv", [] { return WithSpace("HSV "); }, kMalformed},
        LimitCase{"Cmyk", [] { return WithSpace("CMYK"); }, -1},
        LimitCase{"DuplicateTrc",
                  [] {
                    ProfileWriter writer = GrayProfile();
                    writer.AddTag(Sig("kTRC"), icc::GammaCurve(1.8));
                    return writer.Build();
                  },
                  kMalformed},
        LimitCase{"DuplicateWhite",
                  [] {
                    ProfileWriter writer = GrayProfile();
                    writer.AddTag(Sig("wtpt"), icc::XyzElement(1, 1, 1));
                    return writer.Build();
                  },
                  kMalformed},
        LimitCase{"XyzSize24",
                  [] {
                    ProfileWriter writer;
                    writer.AddTagWithSize(Sig("wtpt"), icc::XyzElement(1, 1, 1), 24);
                    return writer.Build();
                  },
                  kMalformed},
        LimitCase{"Curve4096",
                  [] {
                    ProfileWriter writer;
                    writer.AddTag(Sig("kTRC"), icc::CurvElement(std::vector<uint16_t>(4096, 7)));
                    return writer.Build();
                  },
                  -1},
        LimitCase{"Curve4097",
                  [] {
                    ProfileWriter writer;
                    writer.AddTag(Sig("kTRC"), icc::CurvElement(std::vector<uint16_t>(4097, 7)));
                    return writer.Build();
                  },
                  kMalformed},
        LimitCase{"ParaType5",
                  [] {
                    ProfileWriter writer;
                    writer.AddTag(Sig("rTRC"), icc::ParaElement(5, {1, 1, 1, 1, 1, 1, 1}));
                    return writer.Build();
                  },
                  kMalformed},
        LimitCase{"UnknownCurveType",
                  [] {
                    ProfileWriter writer;
                    writer.AddTag(Sig("gTRC"), icc::XyzElement(1, 1, 1));
                    return writer.Build();
                  },
                  kMalformed},
        LimitCase{"UnknownLutType",
                  [] {
                    ProfileWriter writer;
                    writer.AddTag(Sig("A2B0"), icc::GammaCurve(1.0));
                    return writer.Build();
                  },
                  kMalformed},
        // A tag the parser does not use is never read, whatever it holds.
        LimitCase{"SkippedTagBeyondData",
                  [] {
                    ProfileWriter writer = GrayProfile();
                    writer.AddTagWithSize(Sig("desc"), Bytes(4, 0), 1u << 30);
                    return writer.Build();
                  },
                  -1},
        LimitCase{"TruncatedTagTable", [] { return Truncated(140); }, kMalformed},
        LimitCase{"TruncatedTag", [] { return Truncated(GrayProfile().Build().size() - 3); },
                  kMalformed},
        LimitCase{"TruncatedHeader", [] { return Truncated(100); }, kMalformed}),
    [](const ::testing::TestParamInfo<LimitCase>& p) { return p.param.name; });

// The two damaged tone-curve shapes that are refused, and near misses that are not.
TEST(ProfileTest, RefusesTheTwoDamagedCurveShapes) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  auto parse = [&](const char (&tag)[5], std::vector<uint16_t> entries) {
    ProfileWriter writer;
    writer.AddTag(Sig(tag), icc::CurvElement(entries));
    const ProfileBytes bytes(ctx, writer.Build());
    return testing::CaptureError(ctx, [&] { bytes.Parse(ctx); });
  };
  std::vector<uint16_t> blue(256, 1000);
  blue[0] = 65535;
  blue[1] = 65529;  // widens to 65530
  blue[2] = 0;
  EXPECT_TRUE(parse("bTRC", blue).has_value());
  EXPECT_FALSE(parse("rTRC", blue).has_value());
  blue[1] = 65528;
  EXPECT_FALSE(parse("bTRC", blue).has_value());

  std::vector<uint16_t> red(256, 5000);
  red[8] = 0;
  red[9] = 1;
  EXPECT_TRUE(parse("rTRC", red).has_value());
  EXPECT_FALSE(parse("gTRC", red).has_value());
  red.push_back(5000);  // 257 samples
  EXPECT_FALSE(parse("rTRC", red).has_value());
}

TEST(ProfileTest, ReadsHeaderWhiteAndCurves) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ProfileWriter writer;
  writer.version = 0x02100000;
  writer.device_class = Sig("prtr");
  writer.color_space = Sig("CMYK");
  writer.pcs = Sig("Lab ");
  writer.AddTag(Sig("wtpt"), icc::XyzElementRaw(icc::ToS15(95.05), icc::ToS15(100.0), icc::ToS15(108.91)));
  writer.AddTag(Sig("rTRC"), icc::CurvElement({0x0233}));
  writer.AddTag(Sig("gTRC"), icc::CurvElement({0x0100}));
  writer.AddTag(Sig("bTRC"), icc::ParaElement(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}));
  writer.AddTag(Sig("kTRC"), icc::CurvElement({0, 0xFFFF, 0x8000}));
  writer.AddTag(Sig("desc"), Bytes(40, 1));
  const ProfileBytes bytes(ctx, writer.Build());
  testing::RunInEngine(ctx, [&] {
    const IccProfileHandle profile = bytes.Parse(ctx);
    EXPECT_EQ(profile->version, 0x02100000u);
    EXPECT_EQ(profile->device_class, Sig("prtr"));
    EXPECT_EQ(profile->pcs, Sig("Lab "));
    EXPECT_EQ(profile->ComponentCount(), 4);
    EXPECT_TRUE(profile->IsSubtractive());
    EXPECT_EQ(profile->illuminant[0], 63190);
    // Percentages are brought back to a white of 1.0 by an integer division.
    EXPECT_EQ(profile->media_white->x, icc::ToS15(95.05) / 100);
    EXPECT_EQ(profile->media_white->y, kFixedOne);
    EXPECT_EQ(profile->media_white->z, icc::ToS15(108.91) / 100);
    EXPECT_EQ(profile->curves[kIccRedTrc]->kind, IccCurveKind::kGamma);
    EXPECT_EQ(profile->curves[kIccRedTrc]->g, 0x23300);  // 2.19921875
    EXPECT_EQ(profile->curves[kIccGreenTrc]->g, kFixedOne);
    const IccCurve& para = *profile->curves[kIccBlueTrc];
    EXPECT_EQ(para.kind, IccCurveKind::kParametric3);
    EXPECT_EQ(para.g, icc::ToS15(2.4));
    EXPECT_EQ(para.a, icc::ToS15(1 / 1.055));
    EXPECT_EQ(para.b, icc::ToS15(0.055 / 1.055));
    EXPECT_EQ(para.c, icc::ToS15(1 / 12.92));
    EXPECT_EQ(para.d, icc::ToS15(0.04045));
    EXPECT_EQ(para.e, 0);
    const IccCurve& sampled = *profile->curves[kIccGrayTrc];
    EXPECT_EQ(sampled.kind, IccCurveKind::kSampled);
    const IntArray& s = sampled.samples->Samples();
    ASSERT_EQ(s.Size(), 3u);
    EXPECT_EQ(s[1], 65536);  // 0xFFFF is exactly 1.0
    EXPECT_EQ(s[2], 32769);
    EXPECT_FALSE(profile->luts[kIccA2B0]);
    EXPECT_FALSE(profile->source);  // nothing deferred: the source is not kept
  });
}

TEST(ProfileTest, SharedOffsetsGiveSeparateCurves) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ProfileWriter writer;
  const int curve = writer.AddTag(Sig("rTRC"), icc::CurvElement({0, 100, 65535}));
  writer.AddSharedTag(Sig("gTRC"), curve);
  const ProfileBytes bytes(ctx, writer.Build());
  testing::RunInEngine(ctx, [&] {
    const IccProfileHandle profile = bytes.Parse(ctx);
    EXPECT_NE(profile->curves[kIccRedTrc].Get(), profile->curves[kIccGreenTrc].Get());
    EXPECT_EQ(profile->curves[kIccGreenTrc]->samples->Samples()[1], 100);
  });
}

TEST(ProfileTest, CurveHandlesShareAndReleaseTheirTable) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ProfileWriter writer;
  writer.AddTag(Sig("kTRC"), icc::CurvElement({0, 30000, 65535}));
  const ProfileBytes bytes(ctx, writer.Build());
  testing::RunInEngine(ctx, [&] {
    const size_t before = ctx.Accountant().BytesInUse();
    {
      IccCurveHandle first = bytes.Parse(ctx)->curves[kIccGrayTrc];
      IccCurveHandle second = first;
      first = second;  // the same curve: it must stay alive
      EXPECT_EQ(first->ReferenceCount(), 2);
      SharedTableHandle table = first->samples;
      EXPECT_EQ(table->ReferenceCount(), 2);
      first.Release();
      second.Release();
      // The curve went with its last handle, and with it its hold on the table.
      EXPECT_EQ(table->ReferenceCount(), 1);
      EXPECT_EQ(table->Samples()[1], 30000);
    }
    EXPECT_EQ(ctx.Accountant().BytesInUse(), before);
  });
}

// Every prefix of a profile with every kind of tag fails cleanly with code 2 (or parses, once
// everything the parser reads is there) and leaves no memory behind.
TEST(ProfileTest, EveryTruncationFailsCleanly) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ProfileWriter writer;
  writer.AddTag(Sig("wtpt"), icc::XyzElement(0.9642, 1.0, 0.8249));
  writer.AddTag(Sig("rTRC"), icc::ParaElement(4, {2.2, 0.9, 0.1, 0.2, 0.1, 0, 0.005}));
  writer.AddTag(Sig("gTRC"), icc::CurvElement({0, 1000, 40000, 65535}));
  icc::LegacyLut legacy;
  legacy.grid = 17;  // deferred
  legacy.clut = std::vector<uint16_t>(3 * 17 * 17 * 17, 0x4000);
  writer.AddTag(Sig("A2B0"), icc::LegacyLutElement(legacy, false));
  icc::AbLut ab;
  ab.a_to_b = false;
  for (int i = 0; i < 3; ++i) ab.b_curves.push_back(icc::GammaCurve(1.8));
  ab.matrix = std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  ab.m_curves = ab.b_curves;
  ab.grid = {3, 3, 3};
  ab.clut = std::vector<uint16_t>(81, 0x8000);
  ab.a_curves = ab.b_curves;
  writer.AddTag(Sig("B2A0"), icc::AbLutElement(ab));
  const Bytes whole = writer.Build();
  const uint64_t baseline = ctx.Accountant().BytesInUse();
  size_t shortest_parsed = whole.size() + 1;
  for (size_t length = 0; length <= whole.size(); ++length) {
    std::optional<ErrorRecord> error;
    {
      const ProfileBytes bytes(ctx, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
      error = testing::CaptureError(ctx, [&] { bytes.Parse(ctx); });
    }
    if (error) {
      EXPECT_TRUE(error->IsRuntime(kMalformed)) << length << ": " << error->code;
    } else if (length < shortest_parsed) {
      shortest_parsed = length;
    }
    EXPECT_EQ(ctx.Accountant().BytesInUse(), baseline) << length;
  }
  // Only prefixes that keep the last element whole parse: at most the padding after it may go.
  EXPECT_LE(shortest_parsed, whole.size());
  EXPECT_GE(shortest_parsed + 3, whole.size());
}

TEST(ProfileTest, OutputCapableProfiles) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const double srgb[3][3] = {{0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971}, {0.1431, 0.0606, 0.7141}};
  struct Case {
    const char* name;
    std::function<ProfileWriter()> build;
    bool capable;
  };
  const Case cases[] = {
      {"matrix/TRC monitor", [&] { return icc::MatrixTrcProfile(srgb, icc::GammaCurve(2.2)); }, true},
      {"matrix/TRC into Lab",
       [&] {
         ProfileWriter writer = icc::MatrixTrcProfile(srgb, icc::GammaCurve(2.2));
         writer.pcs = Sig("Lab ");
         return writer;
       },
       false},
      {"abstract class",
       [&] {
         ProfileWriter writer = icc::MatrixTrcProfile(srgb, icc::GammaCurve(2.2));
         writer.device_class = Sig("abst");
         return writer;
       },
       false},
      {"gray with curve", [] { return GrayProfile(); }, true},
      {"gray without curve",
       [] {
         ProfileWriter writer;
         writer.color_space = Sig("GRAY");
         writer.AddTag(Sig("wtpt"), icc::XyzElement(0.9642, 1.0, 0.8249));
         return writer;
       },
       false},
      {"printer with B2A1",
       [] {
         ProfileWriter writer;
         writer.device_class = Sig("prtr");
         writer.color_space = Sig("CMYK");
         writer.pcs = Sig("Lab ");
         icc::AbLut lut;
         lut.a_to_b = false;
         for (int i = 0; i < 3; ++i) lut.b_curves.push_back(icc::CurvElement({}));
         lut.grid = {2, 2, 2};
         lut.outputs = 4;
         lut.clut = std::vector<uint16_t>(32, 0);
         writer.AddTag(Sig("B2A1"), icc::AbLutElement(lut));
         return writer;
       },
       true},
  };
  for (const Case& c : cases) {
    const ProfileBytes bytes(ctx, c.build().Build());
    testing::RunInEngine(ctx, [&] { EXPECT_EQ(IsOutputCapable(*bytes.Parse(ctx)), c.capable) << c.name; });
  }
}

}  // namespace
}  // namespace scryva
