// The colour-space factory over spaces written into a document: family names and their
// abbreviations, resource names, Default spaces, the CIE families, ICCBased with its
// fallbacks, and Pattern spaces.

#include "colour/spaces/color_space_factory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/icc/builtin_profiles.h"
#include "colour/spaces/indexed_color_space.h"
#include "colour/spaces/separation_color_space.h"
#include "colour/spaces/tint_transform.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/accounted_memory.h"
#include "runtime/arena.h"
#include "runtime/cache_registry.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva {
namespace {

std::string Bytes(std::span<const uint8_t> data) {
  return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

std::string ManyNames(int count) {
  std::string names;
  for (int i = 0; i < count; ++i) names += "/C" + std::to_string(i) + " ";
  return names;
}

// Transforms whose input and output counts are the function's Domain and Range pairs; each
// output is the first input, and every evaluation's inputs are kept for inspection.
class RecordingTransform final : public TintTransform {
 public:
  RecordingTransform(int32_t inputs, int32_t outputs) : inputs_(inputs), outputs_(outputs) {}
  int32_t InputCount() const override { return inputs_; }
  int32_t OutputCount() const override { return outputs_; }
  void Evaluate(const Fixed* inputs, Fixed* outputs) override {
    seen.assign(inputs, inputs + inputs_);
    for (int32_t k = 0; k < outputs_; ++k) outputs[k] = inputs[0];
  }
  std::vector<Fixed> seen;

 private:
  int32_t inputs_;
  int32_t outputs_;
};

class RecordingLoader final : public TintTransformLoader {
 public:
  explicit RecordingLoader(EngineContext& ctx) : ctx_(ctx) {}
  CountedHandle<TintTransform> LoadTintTransform(const PdfObject& function,
                                                 int32_t /*colorants*/) override {
    const PdfObject dictionary = function.AsDictionary();
    const int32_t inputs = static_cast<int32_t>(dictionary.GetArray("Domain").Count() / 2);
    const int32_t outputs = static_cast<int32_t>(dictionary.GetArray("Range").Count() / 2);
    CountedHandle<RecordingTransform> made = MakeCounted<RecordingTransform>(ctx_, inputs, outputs);
    last = made.Get();
    return CountedHandle<TintTransform>(made);
  }
  RecordingTransform* last = nullptr;

 private:
  EngineContext& ctx_;
};

constexpr const char kWhite[] = "/WhitePoint [0.9505 1 1.089]";

// Objects 5, 6 and 7 are three resource dictionaries: plain, with usable Default spaces, and
// with unusable ones. Streams 10 on are profiles.
std::string WriteDocument() {
  const std::string cal_rgb = std::string("[/CalRGB << ") + kWhite + " /Gamma [2.2 2.2 2.2] >>]";
  testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  writer.AddObject(5,
                   "<< /ColorSpace << /Name /DeviceCMYK /Cal " + cal_rgb +
                       " /Gray [/CalGray << " + kWhite + " /Gamma 1.8 >>]"
                       " /LabSpace [/Lab << " + kWhite + " >>]"
                       " /NoWhite [/CalRGB << /Gamma [1 1 1] >>]"
                       " /Alias /Cal /Number 5"
                       " /Icc [/ICCBased 10 0 R] /IccWrongN [/ICCBased 11 0 R]"
                       " /BrokenToGrayAlt [/ICCBased 12 0 R] /BrokenToRgbAlt [/ICCBased 13 0 R]"
                       " /BrokenSelf [/ICCBased 14 0 R] /BrokenNoAlt [/ICCBased 15 0 R]"
                       " /PlainPattern [/Pattern] /RgbPattern [/Pattern /DeviceRGB]"
                       " /PatternOfCal [/Pattern /Cal] /PatternPattern [/Pattern /Pattern]"
                       " /Sep [/Separation /Spot /DeviceCMYK 20 0 R]"
                       " /SepNone [/Separation /None /DeviceCMYK 20 0 R]"
                       " /SepOfPattern [/Separation /Spot /Pattern 20 0 R]"
                       " /SepNoFunction [/Separation /Spot /DeviceCMYK 5]"
                       " /SepShort [/Separation /Spot /DeviceCMYK]"
                       " /DevN [/DeviceN [/A /B /C] /DeviceCMYK 20 0 R]"
                       " /DevNNone [/DeviceN [/None /None] /DeviceCMYK 20 0 R]"
                       " /DevNMany [/DeviceN [" + ManyNames(100) + "] /DeviceCMYK 20 0 R]"
                       " /SepAll [/Separation /All /DeviceCMYK 20 0 R]"
                       " /SepAllBroken [/Separation /All /DeviceCMYK 5]"
                       " /SepWide [/Separation /Spot /DeviceCMYK 21 0 R]"
                       " /Idx [/Indexed /DeviceRGB 1 <ff000000ff00>]"
                       " /IdxShort [/Indexed /DeviceRGB 1 <ff000000ff>]"
                       " /IdxHival [/Indexed /DeviceRGB 256 <ff000000ff00>]"
                       " /IdxRealHival [/Indexed /DeviceRGB 1.5 <ff000000ff00>]"
                       " /IdxOfPattern [/Indexed /Pattern 0 <00>]"
                       " /IdxOfIdx [/Indexed /Idx 0 <00>]"
                       " /IdxStream [/Indexed /Cal 1 22 0 R]"
                       " /IdxStreamShort [/Indexed /Cal 2 22 0 R]"
                       " /PatternOfIdx [/Pattern /Idx]"
                       " /IndexedSep [/Indexed /Sep 1 <00ff>] >> >>");
  writer.AddObject(6, "<< /ColorSpace << /DefaultRGB " + cal_rgb +
                          " /DefaultGray [/CalRGB << " + kWhite + " >>]"
                          " /DefaultCMYK [/ICCBased 16 0 R] >> >>");
  writer.AddObject(7, "<< /ColorSpace << /DefaultRGB [/ICCBased 13 0 R]"
                      " /DefaultGray [/CalGray << >>] /DefaultCMYK /DeviceRGB >> >>");
  // A second page's resources naming the same profile.
  writer.AddObject(8, "<< /ColorSpace << /SameIcc [/ICCBased 10 0 R] >> >>");
  const std::string srgb = Bytes(BuiltInSrgbProfile());
  writer.AddStream(10, "<< /N 3 >>", srgb);
  writer.AddStream(11, "<< /N 1 >>", srgb);
  writer.AddStream(12, "<< /N 3 /Alternate /DeviceGray >>", "not a profile");
  writer.AddStream(13, "<< /N 3 /Alternate /DeviceRGB >>", "not a profile");
  writer.AddStream(14, "<< /N 3 /Alternate [/ICCBased 14 0 R] >>", "not a profile");
  writer.AddStream(15, "<< /N 4 >>", "not a profile");
  writer.AddStream(16, "<< /N 4 >>", Bytes(BuiltInCmykProfile()));
  writer.AddStream(20, "<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] >>",
                   "{ 0 0 0 }");
  writer.AddStream(21, "<< /FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>",
                   "{ pop pop 0 0 0 }");
  writer.AddStream(22, "<< >>", std::string("\x10\x20\x30\x40\x50\x60", 6));
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// What a resolution should give: a runtime code, or the family, component count and which
// object (a device space, or one of the document's own).
enum class Expect { kGray, kRgb, kCmyk, kOwn, kNone };

struct FactoryCase {
  int resources;
  const char* name;
  bool abbreviations;
  int32_t error;  // -1: no error
  int32_t family;
  int32_t components;
  Expect space;
};

constexpr FactoryCase kCases[] = {
    {5, "DeviceRGB", false, -1, kColorFamilyBasic, 3, Expect::kRgb},
    {5, "DeviceGray", false, -1, kColorFamilyBasic, 1, Expect::kGray},
    {5, "CalCMYK", false, -1, kColorFamilyBasic, 4, Expect::kCmyk},
    // Abbreviations are family names only where allowed; elsewhere they are resource names.
    {5, "RGB", true, -1, kColorFamilyBasic, 3, Expect::kRgb},
    {5, "G", true, -1, kColorFamilyBasic, 1, Expect::kGray},
    {5, "RGB", false, kMalformed, 0, 0, Expect::kNone},
    {5, "Name", false, -1, kColorFamilyBasic, 4, Expect::kCmyk},
    {5, "Cal", false, -1, kColorFamilyBasic, 3, Expect::kOwn},
    {5, "Gray", false, -1, kColorFamilyBasic, 1, Expect::kOwn},
    {5, "LabSpace", false, -1, kColorFamilyBasic, 3, Expect::kOwn},
    // A family name is never a resource name: bare "Lab" lacks its dictionary.
    {5, "Lab", false, kMalformed, 0, 0, Expect::kNone},
    {5, "NoWhite", false, kMalformed, 0, 0, Expect::kNone},
    // A resource naming a resource, and one that is no space at all.
    {5, "Alias", false, kMalformed, 0, 0, Expect::kNone},
    {5, "Number", false, kMalformed, 0, 0, Expect::kNone},
    {5, "Missing", false, kMalformed, 0, 0, Expect::kNone},
    {5, "Icc", false, -1, kColorFamilyBasic, 3, Expect::kOwn},
    // Unusable profiles: N decides without an Alternate, the Alternate must agree with N.
    {5, "IccWrongN", false, -1, kColorFamilyBasic, 1, Expect::kGray},
    {5, "BrokenNoAlt", false, -1, kColorFamilyBasic, 4, Expect::kCmyk},
    {5, "BrokenToRgbAlt", false, -1, kColorFamilyBasic, 3, Expect::kRgb},
    {5, "BrokenToGrayAlt", false, kMalformed, 0, 0, Expect::kNone},
    {5, "BrokenSelf", false, kMalformed, 0, 0, Expect::kNone},
    {5, "PlainPattern", false, -1, kColorFamilyPattern, 0, Expect::kNone},
    {5, "RgbPattern", false, -1, kColorFamilyPattern, 3, Expect::kRgb},
    {5, "PatternOfCal", false, -1, kColorFamilyPattern, 3, Expect::kOwn},
    {5, "PatternPattern", false, kMalformed, 0, 0, Expect::kNone},
    {5, "Sep", false, -1, kColorFamilyBasic, 1, Expect::kOwn},
    // The colorant All never reads its transform, however malformed.
    {5, "SepAllBroken", false, -1, kColorFamilyBasic, 1, Expect::kOwn},
    {5, "DevN", false, -1, kColorFamilyBasic, 3, Expect::kOwn},
    {5, "SepOfPattern", false, kMalformed, 0, 0, Expect::kNone},
    {5, "SepNoFunction", false, kMalformed, 0, 0, Expect::kNone},
    {5, "SepShort", false, kMalformed, 0, 0, Expect::kNone},
    {5, "DevNMany", false, kMalformed, 0, 0, Expect::kNone},
    {5, "IndexedSep", false, -1, kColorFamilyIndexed, 1, Expect::kOwn},
    {5, "Idx", false, -1, kColorFamilyIndexed, 1, Expect::kOwn},
    {5, "IdxStream", false, -1, kColorFamilyIndexed, 1, Expect::kOwn},
    {5, "PatternOfIdx", false, -1, kColorFamilyPattern, 1, Expect::kOwn},
    // Lookups one byte short, hival out of range or not an integer, bases of a wrong family.
    {5, "IdxShort", false, kMalformed, 0, 0, Expect::kNone},
    {5, "IdxStreamShort", false, kMalformed, 0, 0, Expect::kNone},
    {5, "IdxHival", false, kMalformed, 0, 0, Expect::kNone},
    {5, "IdxRealHival", false, kMalformed, 0, 0, Expect::kNone},
    {5, "IdxOfPattern", false, kMalformed, 0, 0, Expect::kNone},
    {5, "IdxOfIdx", false, kMalformed, 0, 0, Expect::kNone},
    // Usable Default spaces replace the device space of their component count only.
    {6, "DeviceRGB", false, -1, kColorFamilyBasic, 3, Expect::kOwn},
    {6, "RGB", true, -1, kColorFamilyBasic, 3, Expect::kOwn},
    {6, "DeviceGray", false, -1, kColorFamilyBasic, 1, Expect::kGray},
    {6, "DeviceCMYK", false, -1, kColorFamilyBasic, 4, Expect::kOwn},
    {6, "CalCMYK", false, -1, kColorFamilyBasic, 4, Expect::kCmyk},
    // Unusable ones are ignored: a broken ICCBased Default does not take its Alternate.
    {7, "DeviceRGB", false, -1, kColorFamilyBasic, 3, Expect::kRgb},
    {7, "DeviceGray", false, -1, kColorFamilyBasic, 1, Expect::kGray},
    {7, "DeviceCMYK", false, -1, kColorFamilyBasic, 4, Expect::kCmyk},
};

TEST(ColorSpaceFactoryTest, ResolvesTheSpacesOfADocument) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string bytes = WriteDocument();
  testing::RunInEngine(ctx, [&] {
    AccountedPtr<PdfDocument> document = MakeAccounted<PdfDocument>(
        ctx, ctx,
        MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(bytes.data()),
                                      bytes.size()));
    DocumentColorContext colors;
    for (const FactoryCase& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + " in resources " + std::to_string(c.resources));
      const OptionalObject resources(document->GetObject(PdfReference{c.resources, 0}));
      RecordingLoader loader(ctx);
      ColorSpaceRequest request{ctx, resources, colors};
      request.tint_loader = &loader;
      ColorSpaceRef ref;
      const std::optional<ErrorRecord> error = testing::CaptureError(ctx, [&] {
        ref = CreateColorSpace(request, c.name, std::nullopt, c.abbreviations,
                               /*special_families=*/true, 0, false);
      });
      if (c.error >= 0) {
        EXPECT_TRUE(error.has_value() && error->IsRuntime(c.error))
            << (error ? error->code : -1);
        continue;
      }
      if (error) {
        ADD_FAILURE() << "runtime code " << error->code;
        continue;
      }
      EXPECT_EQ(ref.family, c.family);
      EXPECT_EQ(ref.component_count, c.components);
      EXPECT_EQ(ref.has_underlying_space, c.family == kColorFamilyPattern && c.components > 0);
      const ColorSpace* gray = GetDeviceColorSpace(ctx, colors, kDeviceGray).Get();
      const ColorSpace* rgb = GetDeviceColorSpace(ctx, colors, kDeviceRgb).Get();
      const ColorSpace* cmyk = GetDeviceColorSpace(ctx, colors, kDeviceCmyk).Get();
      switch (c.space) {
        case Expect::kGray: EXPECT_EQ(ref.space.Get(), gray); break;
        case Expect::kRgb: EXPECT_EQ(ref.space.Get(), rgb); break;
        case Expect::kCmyk: EXPECT_EQ(ref.space.Get(), cmyk); break;
        case Expect::kOwn:
          ASSERT_TRUE(ref.space);
          EXPECT_NE(ref.space.Get(), gray);
          EXPECT_NE(ref.space.Get(), rgb);
          EXPECT_NE(ref.space.Get(), cmyk);
          EXPECT_EQ(ref.space->ComponentCount(), c.components);
          break;
        case Expect::kNone: EXPECT_FALSE(ref.space); break;
      }
      if (ref.space) {
        EXPECT_NE(ref.initial_color, nullptr);
      }
    }
  });
}

// Tints reach the transform as a buffer of its own input count: extra tints are dropped and
// missing ones are 0, never read from beyond the pixel.
TEST(ColorSpaceFactoryTest, TintTransformsSeeTheirOwnInputCount) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string bytes = WriteDocument();
  testing::RunInEngine(ctx, [&] {
    AccountedPtr<PdfDocument> document = MakeAccounted<PdfDocument>(
        ctx, ctx,
        MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(bytes.data()),
                                      bytes.size()));
    DocumentColorContext colors;
    const OptionalObject resources(document->GetObject(PdfReference{5, 0}));
    RecordingLoader loader(ctx);
    ColorSpaceRequest request{ctx, resources, colors};
    request.tint_loader = &loader;
    CountedHandle<ColorSpace> cmyk = GetDeviceColorSpace(ctx, colors, kDeviceCmyk);

    struct Case {
      const char* name;
      std::vector<Fixed> tints;
      std::vector<Fixed> seen;
      bool paints_nothing;
    };
    const Case cases[] = {
        {"DevN", {32768, 65536, 65536}, {32768}, false},
        {"SepWide", {16384}, {16384, 0, 0}, false},
        {"SepNone", {65536}, {65536}, true},
        {"DevNNone", {65536, 0}, {65536}, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const ColorSpaceRef ref = CreateColorSpace(request, c.name, std::nullopt, false, true, 0,
                                                 false);
      EXPECT_EQ(ref.paints_nothing, c.paints_nothing);
      ASSERT_TRUE(ref.space->IsSeparation());
      ColorConverter* converter = ref.space->CreateValueConverter(*cmyk, 0, kConverterForValues,
                                                                  false);
      ASSERT_NE(converter, nullptr);
      Fixed out[4] = {};
      converter->ConvertPixel(reinterpret_cast<uint8_t*>(out), sizeof(Fixed),
                              reinterpret_cast<const uint8_t*>(c.tints.data()), sizeof(Fixed));
      ASSERT_NE(loader.last, nullptr);
      EXPECT_EQ(loader.last->seen, c.seen);
    }

    // The colorant All puts its tint into every component, bypassing the transform.
    const ColorSpaceRef all = CreateColorSpace(request, "SepAll", std::nullopt, false, true, 0,
                                               false);
    ColorConverter* direct = all.space->CreateValueConverter(*cmyk, 0, kConverterForValues,
                                                             false);
    const Fixed quarter = kFixedOne / 4;
    Fixed out[4] = {};
    direct->ConvertPixel(reinterpret_cast<uint8_t*>(out), sizeof(Fixed),
                         reinterpret_cast<const uint8_t*>(&quarter), sizeof(Fixed));
    EXPECT_EQ(std::vector<Fixed>(out, out + 4), std::vector<Fixed>(4, quarter));
  });
}

// Index bytes above hival and negative or large values paint the last entry; the palette goes
// through the base converter, so entries equal the base colours converted one by one.
TEST(ColorSpaceFactoryTest, IndexedLooksUpClampedEntries) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string bytes = WriteDocument();
  testing::RunInEngine(ctx, [&] {
    AccountedPtr<PdfDocument> document = MakeAccounted<PdfDocument>(
        ctx, ctx,
        MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(bytes.data()),
                                      bytes.size()));
    DocumentColorContext colors;
    const OptionalObject resources(document->GetObject(PdfReference{5, 0}));
    ColorSpaceRequest request{ctx, resources, colors};
    CountedHandle<ColorSpace> srgb = GetDefaultSrgbColorSpace(ctx, colors.output);
    const ColorSpaceRef ref = CreateColorSpace(request, "Idx", std::nullopt, false, true, 0, false);
    ColorSpace& base = static_cast<IndexedColorSpace&>(*ref.space).Base();

    ColorConverter* samples = ref.space->CreateSampleConverter(*srgb, 0, kConverterForSamples,
                                                               false);
    ColorConverter* base_samples = base.CreateSampleConverter(*srgb, 0, kConverterForSamples,
                                                              false);
    const uint8_t palette[2][3] = {{255, 0, 0}, {0, 255, 0}};
    const uint8_t indices[] = {0, 1, 2, 200, 255};
    for (const uint8_t index : indices) {
      uint8_t got[3] = {};
      uint8_t want[3] = {};
      samples->ConvertPixel(got, 1, &index, 1);
      base_samples->ConvertPixel(want, 1, palette[index == 0 ? 0 : 1], 1);
      EXPECT_EQ(std::vector<uint8_t>(got, got + 3), std::vector<uint8_t>(want, want + 3))
          << int(index);
    }

    ColorConverter* values = ref.space->CreateValueConverter(*srgb, 0, kConverterForValues,
                                                             false);
    const Fixed entries[] = {0, kFixedOne, -kFixedOne, 300 * kFixedOne};
    Fixed first[3] = {};
    Fixed last[3] = {};
    values->ConvertPixel(reinterpret_cast<uint8_t*>(first), 4,
                         reinterpret_cast<const uint8_t*>(&entries[0]), 4);
    values->ConvertPixel(reinterpret_cast<uint8_t*>(last), 4,
                         reinterpret_cast<const uint8_t*>(&entries[1]), 4);
    EXPECT_GT(first[0], first[1]);  // red
    EXPECT_GT(last[1], last[0]);    // green
    for (const Fixed value : {entries[2], entries[3]}) {
      Fixed got[3] = {};
      values->ConvertPixel(reinterpret_cast<uint8_t*>(got), 4,
                           reinterpret_cast<const uint8_t*>(&value), 4);
      EXPECT_EQ(std::vector<Fixed>(got, got + 3), std::vector<Fixed>(last, last + 3)) << value;
    }
  });
}

// A Lab space read for a 16-bit image halves its a and b ranges; read for anything else, in
// either order, it keeps them.
TEST(ColorSpaceFactoryTest, LabRangesFollowTheSixteenBitFlag) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string bytes = WriteDocument();
  testing::RunInEngine(ctx, [&] {
    AccountedPtr<PdfDocument> document = MakeAccounted<PdfDocument>(
        ctx, ctx,
        MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(bytes.data()),
                                      bytes.size()));
    DocumentColorContext colors;
    const OptionalObject resources(document->GetObject(PdfReference{5, 0}));
    ColorSpaceRequest request{ctx, resources, colors};
    const std::vector<Fixed> full = {0, 100 * kFixedOne, -128 * kFixedOne, 127 * kFixedOne,
                                     -128 * kFixedOne, 127 * kFixedOne};
    const std::vector<Fixed> halved = {0, 100 * kFixedOne, -64 * kFixedOne, 127 * kFixedOne / 2,
                                       -64 * kFixedOne, 127 * kFixedOne / 2};
    for (const bool sixteen_bit : {true, false, true}) {
      const ColorSpaceRef ref =
          CreateColorSpace(request, "LabSpace", std::nullopt, false, false, 0, sixteen_bit);
      const std::span<const Fixed> range = ref.space->Range();
      EXPECT_EQ(std::vector<Fixed>(range.begin(), range.end()), sixteen_bit ? halved : full);
    }
  });
}

// A base space whose converters count the colours they convert (each copied through).
class CountingSpace final : public ColorSpace {
 public:
  explicit CountingSpace(EngineContext& ctx) : ColorSpace(ctx) { SetComponentCount(1); }
  bool Equals(const ColorSpace& other) const override { return &other == this; }
  ColorConverter* CreateSampleConverter(ColorSpace&, int32_t, int32_t, bool) override {
    return Context().CurrentTask().TransientArena().New<Counter>(conversions);
  }
  ColorConverter* CreateValueConverter(ColorSpace&, int32_t, int32_t, bool) override {
    return nullptr;
  }
  int conversions = 0;

 private:
  class Counter final : public ColorConverter {
   public:
    explicit Counter(int& count) : count_(count) {}
    void ConvertRect(const PlaneDescriptor&, const PlaneDescriptor&, const IntRect&) override {}
    void ConvertPixel(uint8_t* d, ptrdiff_t, const uint8_t* s, ptrdiff_t) override {
      *d = *s;
      ++count_;
    }
    void EncodeRows(const PlaneDescriptor&, const PlaneDescriptor&, int32_t, int32_t) override {}
    void EncodePixel(uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t) override {}
    void DecodeRows(const PlaneDescriptor&, const PlaneDescriptor&, int32_t, int32_t) override {}
    void DecodePixel(uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t) override {}

   private:
    int& count_;
  };
};

// A palette is converted once, when the converter is made; pixels only look colours up.
TEST(ColorSpaceFactoryTest, IndexedConvertsItsPaletteOnce) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    CountedHandle<CountingSpace> base = MakeCounted<CountingSpace>(ctx, ctx);
    std::vector<uint8_t> lookup(256);
    for (size_t i = 0; i < lookup.size(); ++i) lookup[i] = static_cast<uint8_t>(255 - i);
    IndexedColorSpace indexed(ctx, CountedHandle<ColorSpace>(base), 99, lookup);
    ColorConverter* converter = indexed.CreateSampleConverter(*base, 0, kConverterForSamples,
                                                              false);
    EXPECT_EQ(base->conversions, 100);
    for (int i = 0; i < 1000; ++i) {
      const uint8_t index = static_cast<uint8_t>(i);
      uint8_t out = 0;
      converter->ConvertPixel(&out, 1, &index, 1);
      EXPECT_EQ(out, lookup[index > 99 ? 99 : index]);
    }
    EXPECT_EQ(base->conversions, 100);
  });
}

// CIE and ICC spaces are built once per document: a profile named by two pages' resources
// parses once, and again after the caches were purged; a profile that fails caches nothing;
// a Lab dictionary gives one space per 16-bit flag; objects of a content stream bypass the
// caches.
TEST(ColorSpaceFactoryTest, CachesBuildEachSpaceOnce) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string bytes = WriteDocument();
  testing::RunInEngine(ctx, [&] {
    AccountedPtr<PdfDocument> document = MakeAccounted<PdfDocument>(
        ctx, ctx,
        MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(bytes.data()),
                                      bytes.size()));
    DocumentColorContext colors;
    const OptionalObject first_page(document->GetObject(PdfReference{5, 0}));
    const OptionalObject second_page(document->GetObject(PdfReference{8, 0}));
    ColorSpaceRequest first{ctx, first_page, colors};
    ColorSpaceRequest second{ctx, second_page, colors};
    const auto resolve = [&](const ColorSpaceRequest& request, const char* name, bool sixteen) {
      return CreateColorSpace(request, name, std::nullopt, false, false, 0, sixteen).space;
    };

    CountedHandle<ColorSpace> icc = resolve(first, "Icc", false);
    EXPECT_EQ(resolve(second, "SameIcc", false).Get(), icc.Get());
    ASSERT_TRUE(colors.caches);
    EXPECT_EQ(colors.caches->icc.Count(), 1u);

    // Held by a user, the profile survives a purge; let go, it is purged and parsed again.
    ctx.Caches().PurgeCaches(0, true);
    EXPECT_EQ(colors.caches->icc.Count(), 1u);
    icc = CountedHandle<ColorSpace>();
    ctx.Caches().PurgeCaches(0, true);
    EXPECT_EQ(colors.caches->icc.Count(), 0u);
    EXPECT_TRUE(resolve(second, "SameIcc", false));
    EXPECT_EQ(colors.caches->icc.Count(), 1u);

    // Unusable profiles fall back every time and leave no entry.
    for (const char* broken : {"BrokenNoAlt", "BrokenToRgbAlt", "IccWrongN"}) {
      EXPECT_TRUE(resolve(first, broken, false)) << broken;
    }
    EXPECT_EQ(colors.caches->icc.Count(), 1u);

    CountedHandle<ColorSpace> cal = resolve(first, "Cal", false);
    EXPECT_EQ(resolve(first, "Cal", true).Get(), cal.Get());  // the flag concerns Lab only
    CountedHandle<ColorSpace> lab = resolve(first, "LabSpace", false);
    CountedHandle<ColorSpace> lab16 = resolve(first, "LabSpace", true);
    EXPECT_NE(lab.Get(), lab16.Get());
    EXPECT_EQ(resolve(first, "LabSpace", false).Get(), lab.Get());
    EXPECT_EQ(colors.caches->cie.Count(), 3u);
    EXPECT_FALSE(testing::CaptureError(ctx, [&] { resolve(first, "NoWhite", false); }) ==
                 std::nullopt);
    EXPECT_EQ(colors.caches->cie.Count(), 3u);

    ColorSpaceRequest inline_image{ctx, first_page, colors};
    inline_image.from_content_stream = true;
    EXPECT_NE(resolve(inline_image, "Cal", false).Get(), cal.Get());
    EXPECT_EQ(colors.caches->cie.Count(), 3u);
  });
}

}  // namespace
}  // namespace scryva
