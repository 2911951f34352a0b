// The transform builder and the converters: tag choice, compensation, the caches, the key
// cache of 8-bit samples, value ranges, pass-through, and the fast rows against the plain
// chain.

#include "colour/icc/icc_converters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "colour/device_gamma.h"
#include "colour/icc/black_point.h"
#include "colour/icc/builtin_profiles.h"
#include "colour/icc/icc_signature.h"
#include "colour/icc/icc_transform_builder.h"
#include "colour/icc/synthesised_profiles.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "tests/colour/icc/colour_test_support.h"
#include "tests/colour/icc/icc_fixture.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tools/data/icc_writer.h"

namespace scryva {
namespace {

IccProfileColorSpace& AsProfile(const CountedHandle<ColorSpace>& space) {
  return static_cast<IccProfileColorSpace&>(*space);
}

// A gray profile whose tables of each slot mark themselves: output = slot marker.
std::vector<uint8_t> MarkedGrayProfile(const std::vector<int>& slots, bool with_trc) {
  icc::ProfileWriter writer;
  writer.version = 0x02100000;
  writer.color_space = icc::Sig("GRAY");
  writer.pcs = icc::Sig("Lab ");
  static const char* const kNames[6] = {"A2B0", "A2B1", "A2B2", "B2A0", "B2A1", "B2A2"};
  for (int slot : slots) {
    icc::LegacyLut lut;
    const bool forward = slot < 3;
    lut.inputs = forward ? 1 : 3;
    lut.outputs = forward ? 3 : 1;
    lut.grid = 2;
    const int points = forward ? 2 : 8;
    for (int p = 0; p < points; ++p) {
      for (int o = 0; o < lut.outputs; ++o) lut.clut.push_back(static_cast<uint16_t>((slot + 1) * 4096));
    }
    char name[5] = {};
    std::memcpy(name, kNames[slot], 4);
    writer.AddTag((static_cast<uint32_t>(name[0]) << 24) | (static_cast<uint32_t>(name[1]) << 16) |
                      (static_cast<uint32_t>(name[2]) << 8) | static_cast<uint32_t>(name[3]),
                  icc::LegacyLutElement(lut, false));
  }
  if (with_trc) writer.AddTag(icc::Sig("kTRC"), icc::GammaCurve(1.0));
  return writer.Build();
}

TEST(TransformBuilderTest, ChoosesTheTagForEachIntent) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  struct Case {
    std::vector<int> slots;
    bool trc;
    int intent;
    int expected_slot;  // -1: the gray model
  };
  const Case cases[] = {
      {{0, 2}, false, 1, 0},     // no A2B1: A2B0
      {{1}, true, 0, -1},        // no A2B0: the model before A2B1
      {{1}, false, 0, 1},        // nothing else: A2B1
      {{0, 1, 2}, false, 2, 2},  // saturation
      {{0, 1, 2}, false, 3, 1},  // absolute uses the colorimetric table
      {{2}, false, 1, 2},        // the last resort
  };
  for (const Case& c : cases) {
    const testing::ProfileBytes bytes(ctx, MarkedGrayProfile(c.slots, c.trc));
    testing::RunInEngine(ctx, [&] {
      IccProfileHandle profile = bytes.Parse(ctx);
      IccTransformHandle t = MakeCounted<IccTransform>(ctx, ctx, kIccGray, kIccLab, 1, 3);
      AppendProfileStages(*t, true, *profile, c.intent, false);
      Fixed v[4] = {kFixedOne / 2, 0, 0, 0};
      RunStages(*t, v);
      if (c.expected_slot < 0) {
        EXPECT_EQ(v[0], kFixedOne / 2) << "intent " << c.intent;
        EXPECT_EQ(v[1], 0x8000);
      } else {
        // The marker, decoded from the legacy Lab encoding of 16-bit tables (L* = 100 at 0xFF00).
        const double marker = IccSampleTable::Widen16(static_cast<uint32_t>((c.expected_slot + 1) * 4096));
        EXPECT_NEAR(v[0], marker * 65535 / 65280, 2) << "intent " << c.intent;
      }
    });
  }
  // Nothing for the direction: code 2.
  const testing::ProfileBytes bare(ctx, MarkedGrayProfile({0}, false));
  testing::RunInEngine(ctx, [&] {
    IccProfileHandle profile = bare.Parse(ctx);
    IccTransformHandle t = MakeCounted<IccTransform>(ctx, ctx, kIccLab, kIccGray, 3, 1);
    EXPECT_RUNTIME_ERROR(ctx, AppendProfileStages(*t, false, *profile, 1, false), kMalformed);
  });
}

TEST(TransformBuilderTest, CompensationMapsSourceBlackToDestinationBlack) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    // Two XYZ gray profiles: the source's black lies at Y = 0.01 (a black level), the
    // destination's at 0.
    const Fixed ys = 655;  // 0.01
    const Fixed black[3] = {ys, ys, ys};
    IccProfileHandle source = MakeCalGrayProfile(ctx, kDeviceWhite, black, kFixedOne);
    IccProfileHandle destination = MakeCalGrayProfile(ctx, kDeviceWhite, nullptr, kFixedOne);
    const Fixed ls = SourceBlackPoint(*source, kIntentRelative);
    EXPECT_NEAR(LabFInverse(ls * 100), ys, 8);
    IccTransformHandle compensated = BuildIccTransform(*source, *destination, kIntentRelative, 0, false, true);
    IccTransformHandle plain = BuildIccTransform(*source, *destination, kIntentRelative, 0, false, false);
    Fixed dark[4] = {0, 0, 0, 0};
    Fixed white[4] = {kFixedOne, 0, 0, 0};
    Fixed dark_plain[4] = {0, 0, 0, 0};
    RunStages(*compensated, dark);
    RunStages(*compensated, white);
    RunStages(*plain, dark_plain);
    EXPECT_LE(dark[0], 16);                 // Y 0.01 becomes 0
    EXPECT_NEAR(dark_plain[0], ys, 8);      // and stays 0.01 without compensation
    EXPECT_NEAR(white[0], kFixedOne, 16);   // white stays white
    // Equal blacks add no stage.
    IccTransformHandle same = BuildIccTransform(*destination, *destination, kIntentRelative, 0, false, true);
    IccTransformHandle same_plain = BuildIccTransform(*destination, *destination, kIntentRelative, 0, false, false);
    int with = 0, without = 0;
    for (const IccStage* s = same->head.Get(); s; s = s->next.Get()) ++with;
    for (const IccStage* s = same_plain->head.Get(); s; s = s->next.Get()) ++without;
    EXPECT_EQ(with, without);
  });
}

TEST(TransformBuilderTest, CompensationKeepsWhiteAndNeutralBlack) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    // An RGB source whose black lies at 5 % of each channel, into the device RGB space.
    const Fixed levels[3] = {3277, 3277, 3277};
    const Fixed gammas[3] = {kDeviceGamma, kDeviceGamma, kDeviceGamma};
    IccProfileHandle lifted = MakeCalRgbProfile(ctx, kDeviceWhite, levels, kDeviceRgbColorants, gammas, false);
    DocumentColorContext colors;
    IccProfileColorSpace& rgb = AsProfile(GetDeviceColorSpace(ctx, colors, kDeviceRgb));
    IccTransformHandle t = BuildIccTransform(*lifted, rgb, kIntentRelative, 0, false, true);
    Fixed white[4] = {kFixedOne, kFixedOne, kFixedOne, 0};
    Fixed black[4] = {0, 0, 0, 0};
    RunStages(*t, white);
    RunStages(*t, black);
    // Scaling every component about 1.0 instead of about the white's own X and Z would tint
    // the white (its Z would drop by a sixth of the black's Y) and black off neutral.
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(white[c], kFixedOne, 160) << c;
      EXPECT_LE(black[c], 1024) << c;  // encoded: 1024 is 4/255, linear 2e-4
    }
  });
}

TEST(TransformBuilderTest, DestinationChainCacheKeysIntentAndSplit) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    DocumentColorContext colors;
    IccProfileColorSpace& rgb = AsProfile(GetDeviceColorSpace(ctx, colors, kDeviceRgb));
    IccProfileColorSpace& srgb = AsProfile(GetDefaultSrgbColorSpace(ctx, colors.output));
    IccTransformHandle a = BuildIccTransform(rgb, srgb, 0, 0, false, false);
    const IccStage* first = srgb.destination_chain.head.Get();
    IccTransformHandle b = BuildIccTransform(rgb, srgb, 1, 0, false, false);
    EXPECT_NE(srgb.destination_chain.head.Get(), first);  // built again for intent 1
    const IccStage* second = srgb.destination_chain.head.Get();
    IccTransformHandle c = BuildIccTransform(rgb, srgb, 1, 0, false, false);
    EXPECT_EQ(srgb.destination_chain.head.Get(), second);  // reused
    // The split form stops before the device curves: it must not take the cached chain,
    // which ends in them.
    IccTransformHandle split = BuildIccTransform(rgb, srgb, 1, 0, true, false);
    Fixed full[4] = {kFixedOne / 2, kFixedOne / 4, 0, 0};
    Fixed linear[4] = {kFixedOne / 2, kFixedOne / 4, 0, 0};
    RunStages(*c, full);
    RunStages(*split, linear);
    EXPECT_GT(full[0], linear[0] + 4096);  // the encoded value is far above the linear one
    Fixed encoded[4] = {linear[0], linear[1], linear[2], 0};
    for (const IccStage* s = split->encode.Get(); s; s = s->next.Get()) s->Apply(encoded);
    EXPECT_NEAR(encoded[0], full[0], 64);
  });
}

TEST(ConverterTest, KeyCacheHitsReplacesAndStartsCold) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    DocumentColorContext colors;
    CountedHandle<ColorSpace> rgb = GetDeviceColorSpace(ctx, colors, kDeviceRgb);
    CountedHandle<ColorSpace> srgb = GetDefaultSrgbColorSpace(ctx, colors.output);
    ColorConverter* converter = rgb->CreateSampleConverter(*srgb, 1, kConverterForSamples, false);
    const std::vector<uint8_t> pixels = {255, 0, 0, 15, 0, 0, 255, 0, 0, 0, 0, 0};
    // Per pixel and per row, the same bytes; (255,0,0) and (15,0,0) share a slot.
    const std::vector<uint8_t> each = testing::ConvertEach(*converter, pixels, 3, 3);
    EXPECT_EQ(each[0], each[6]);
    EXPECT_NE(each[3], each[0]);
    EXPECT_EQ(each[9], 0);  // black at slot 0 does not hit the fresh entry
    ColorConverter* fresh = rgb->CreateSampleConverter(*srgb, 1, kConverterForSamples, false);
    EXPECT_EQ(testing::ConvertRow(*fresh, pixels, 3, 3), each);
    // CMYK zero at slot 0 gives paper white, not the fresh entry's zeros.
    CountedHandle<ColorSpace> cmyk = GetDeviceColorSpace(ctx, colors, kDeviceCmyk);
    ColorConverter* ink = cmyk->CreateSampleConverter(*srgb, 1, kConverterForSamples, false);
    const std::vector<uint8_t> paper = testing::ConvertEach(*ink, {0, 0, 0, 0}, 4, 3);
    EXPECT_GE(paper[0], 250);
  });
}

TEST(ConverterTest, ConvertersShareTransformsAndRanges) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    DocumentColorContext colors;
    CountedHandle<ColorSpace> srgb = GetDefaultSrgbColorSpace(ctx, colors.output);
    CountedHandle<ColorSpace> gray = GetDeviceColorSpace(ctx, colors, kDeviceGray);
    auto* a = static_cast<IccValueConverter*>(gray->CreateValueConverter(*srgb, 1, kConverterForValues, false));
    auto* b = static_cast<IccValueConverter*>(gray->CreateValueConverter(*srgb, 1, kConverterForValues, false));
    EXPECT_EQ(&a->Transform(), &b->Transform());
    EXPECT_TRUE(a->Transform().result_cache);
    auto* c = static_cast<IccValueConverter*>(gray->CreateValueConverter(*srgb, 0, kConverterForValues, false));
    EXPECT_NE(&a->Transform(), &c->Transform());

    // A source whose Range is (0, 2): 1.0 converts as 0.5, 3.0 as 1.0.
    IccProfileHandle ranged = MakeCalGrayProfile(ctx, kDeviceWhite, nullptr, kFixedOne);
    const Fixed range[2] = {0, 2 * kFixedOne};
    ranged->SetRange(range);
    IccProfileHandle plain = MakeCalGrayProfile(ctx, kDeviceWhite, nullptr, kFixedOne);
    ColorConverter* with_range = ranged->CreateValueConverter(*srgb, 1, kConverterForValues, false);
    ColorConverter* without = plain->CreateValueConverter(*srgb, 1, kConverterForValues, false);
    auto convert = [](ColorConverter* converter, Fixed v, Fixed* out) {
      converter->ConvertPixel(reinterpret_cast<uint8_t*>(out), 4, reinterpret_cast<const uint8_t*>(&v), 4);
    };
    Fixed x[3], y[3], z[3], w[3];
    convert(with_range, kFixedOne, x);
    convert(without, kFixedOne / 2, y);
    convert(with_range, 3 * kFixedOne, z);
    convert(without, kFixedOne, w);
    EXPECT_EQ(x[0], y[0]);
    EXPECT_EQ(z[0], w[0]);

    // Lab without a Range: (50, 0, 0) is encoded (0.5, 128/255, 128/255) on the way in.
    const Fixed lab_range[6] = {0, 100 * kFixedOne, -128 * kFixedOne, 127 * kFixedOne, -128 * kFixedOne, 127 * kFixedOne};
    IccProfileHandle lab = MakeLabProfile(ctx, kDeviceWhite, nullptr, lab_range);
    ColorConverter* from_lab = lab->CreateValueConverter(*srgb, 1, kConverterForValues, false);
    const Fixed gray50[3] = {50 * kFixedOne, 0, 0};
    Fixed out[3];
    from_lab->ConvertPixel(reinterpret_cast<uint8_t*>(out), 4, reinterpret_cast<const uint8_t*>(gray50), 4);
    EXPECT_NEAR(out[0], out[1], 300);  // neutral
    EXPECT_NEAR(out[1], out[2], 300);
    EXPECT_NEAR(out[0] / 65536.0, 0.466, 0.01);  // L* 50 in sRGB
  });
}

TEST(ConverterTest, SameSpacePassesThrough) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    DocumentColorContext colors;
    CountedHandle<ColorSpace> rgb = GetDeviceColorSpace(ctx, colors, kDeviceRgb);
    ColorConverter* copy = rgb->CreateSampleConverter(*rgb, 1, kConverterForSamples, false);
    const std::vector<uint8_t> pixels = {1, 2, 3, 200, 100, 0};
    EXPECT_EQ(testing::ConvertRow(*copy, pixels, 3, 3), pixels);
    ColorConverter* split = rgb->CreateSampleConverter(*rgb, 1, kConverterForSamples, true);
    const std::vector<uint8_t> linear = testing::ConvertEach(*split, pixels, 3, 3);
    EXPECT_EQ(linear[3], GammaDecodeByte(200));
    // Values: clamped; with the split flag, 2.2 and clamped again; negative values are 0.
    ColorConverter* values = rgb->CreateValueConverter(*rgb, 1, kConverterForValues, true);
    const Fixed in[3] = {-655, kFixedOne / 2, 2 * kFixedOne};
    Fixed out[3];
    values->ConvertPixel(reinterpret_cast<uint8_t*>(out), 4, reinterpret_cast<const uint8_t*>(in), 4);
    EXPECT_EQ(out[0], 0);
    EXPECT_NEAR(out[1], 14260, 64);  // 0.5^2.2
    EXPECT_EQ(out[2], kFixedOne);
  });
}

// The row loops (key cache and the rows run past it in runs of pixels, tabulated leading
// curves, the cells of a grid after them, the products of a lone matrix, whole one-component
// tables) give the bytes of the chain run pixel by pixel: the device spaces, and table
// profiles of three and four inputs behind curves, on noise and on every corner and edge of
// their grids.
TEST(ConverterTest, FastRowsGiveThePlainChainsBytes) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    DocumentColorContext colors;
    CountedHandle<ColorSpace> srgb = GetDefaultSrgbColorSpace(ctx, colors.output);
    std::vector<CountedHandle<ColorSpace>> spaces;
    for (const int kind : {kDeviceGray, kDeviceRgb, kDeviceCmyk}) spaces.push_back(GetDeviceColorSpace(ctx, colors, kind));
    std::vector<testing::ProfileBytes> profiles;
    for (const int inputs : {3, 4}) {
      icc::ProfileWriter writer;
      writer.device_class = icc::Sig("prtr");
      writer.color_space = inputs == 3 ? icc::Sig("RGB ") : icc::Sig("CMYK");
      writer.pcs = icc::Sig("Lab ");
      icc::LegacyLut lut;
      lut.inputs = inputs;
      lut.grid = 5;
      lut.input_entries = 3;
      // Bent input curves put the grid cells off the byte ramp; the table mixes the inputs.
      lut.input_tables.assign(static_cast<size_t>(inputs), {0, 40000, 65535});
      lut.clut = icc::GridSamples(inputs, 3, std::vector<int>(static_cast<size_t>(inputs), 5),
                                  [](const double* in, int o) { return 0.2 + 0.5 * in[o] * in[(o + 1) % 3] + 0.3 * in[3] * (o + 1) / 3; });
      writer.AddTag(icc::Sig("A2B0"), icc::LegacyLutElement(lut, false));
      writer.AddTag(icc::Sig("wtpt"), icc::XyzElement(0.9642, 1.0, 0.8249));
      profiles.emplace_back(ctx, writer.Build());
      spaces.push_back(profiles.back().Parse(ctx));
    }
    std::mt19937 random(11);
    for (const CountedHandle<ColorSpace>& space : spaces) {
      const int n = space->ComponentCount();
      std::vector<uint8_t> input;
      if (n == 1) {
        for (int b = 0; b < 256; ++b) input.push_back(static_cast<uint8_t>(b));
      } else {
        // Every combination of the bytes at the grid's ends and on either side of its nodes
        // (a grid of 5 has nodes at the bytes 63.75, 127.5 and 191.25).
        std::vector<uint8_t> edges;
        const uint8_t kEdges[10] = {0, 1, 63, 64, 127, 128, 191, 192, 254, 255};
        int combinations = 1;
        for (int j = 0; j < n; ++j) combinations *= 10;
        for (int c = 0; c < combinations; ++c) {
          for (int j = 0, rest = c; j < n; ++j, rest /= 10) edges.push_back(kEdges[rest % 10]);
        }
        // Noise, which sends rows past the key cache (the edges then run past it too), then
        // flat rows, which bring it back, and the edges through the cache.
        for (int i = 0; i < 100000 * n; ++i) input.push_back(static_cast<uint8_t>(random()));
        input.insert(input.end(), edges.begin(), edges.end());
        for (int i = 0; i < 40000; ++i) {
          for (int j = 0; j < n; ++j) input.push_back(static_cast<uint8_t>(i / 3000 * 19 + j * 50));
        }
        input.insert(input.end(), edges.begin(), edges.end());
      }
      ColorConverter* converter = space->CreateSampleConverter(*srgb, 1, kConverterForSamples, false);
      // Rows of 1,000 pixels, one converter: what one row decides carries to the next.
      std::vector<uint8_t> fast;
      const size_t row_bytes = 1000 * static_cast<size_t>(n);
      for (size_t at = 0; at < input.size(); at += row_bytes) {
        const std::vector<uint8_t> row(input.begin() + static_cast<ptrdiff_t>(at),
                                       input.begin() + static_cast<ptrdiff_t>(std::min(input.size(), at + row_bytes)));
        const std::vector<uint8_t> converted = testing::ConvertRow(*converter, row, n, 3);
        fast.insert(fast.end(), converted.begin(), converted.end());
      }
      const IccTransform& transform = static_cast<IccSampleConverter*>(converter)->Transform();
      std::vector<uint8_t> plain;
      for (size_t p = 0; p < input.size() / static_cast<size_t>(n); ++p) {
        Fixed v[4] = {};
        for (int j = 0; j < n; ++j) v[j] = ByteToFixed(input[p * static_cast<size_t>(n) + static_cast<size_t>(j)]);
        for (const IccStage* s = transform.head.Get(); s; s = s->next.Get()) s->Apply(v);
        for (int o = 0; o < 3; ++o) plain.push_back(FixedToByte(v[o]));
      }
      EXPECT_EQ(fast, plain) << n << " components";
    }
  });
}

}  // namespace
}  // namespace scryva
