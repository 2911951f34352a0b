// Conversions into the built-in sRGB output space agree with the reference colour engine on
// the same profiles: device, CIE-based and installed profiles, intents 0, 1 and 3, with
// black-point compensation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "colour/icc/black_point.h"
#include "colour/icc/builtin_profiles.h"
#include "colour/icc/icc_transform_builder.h"
#include "colour/icc/icc_converters.h"
#include "colour/icc/icc_profile.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "colour/icc/icc_signature.h"
#include "colour/icc/synthesised_profiles.h"
#include "tests/colour/icc/colour_test_support.h"
#include "tests/colour/icc/srgb_reference.h"
#include "tests/colour/icc/icc_fixture.h"
#include "tests/colour/icc/named_profiles.h"
#include "tests/support/engine_scope.h"
#include "tests/support/png_image.h"
#include "tests/support/test_engine.h"
#include "tools/data/icc_writer.h"

#if SCRYVA_HAVE_LCMS2
#include <lcms2.h>

namespace scryva {
namespace {

using testing::ProfileBytes;
using testing::Agreement;
using testing::CompareIntoSrgb;
using testing::OpenBytes;

std::vector<uint8_t> SpanBytes(std::span<const uint8_t> span) { return {span.begin(), span.end()}; }

// Device gray and RGB written as profiles from their parameters.
std::vector<uint8_t> DeviceGrayProfileBytes() {
  icc::ProfileWriter writer;
  writer.device_class = icc::Sig("mntr");
  writer.color_space = icc::Sig("GRAY");
  writer.AddTag(icc::Sig("wtpt"), icc::XyzElementRaw(kDeviceWhite[0], kDeviceWhite[1], kDeviceWhite[2]));
  writer.AddTag(icc::Sig("kTRC"), icc::ParaElement(0, {kDeviceGamma / 65536.0}));
  return writer.Build();
}

std::vector<uint8_t> DeviceRgbProfileBytes() {
  icc::ProfileWriter writer;
  writer.AddTag(icc::Sig("wtpt"), icc::XyzElementRaw(kDeviceWhite[0], kDeviceWhite[1], kDeviceWhite[2]));
  const uint32_t xyz[3] = {icc::Sig("rXYZ"), icc::Sig("gXYZ"), icc::Sig("bXYZ")};
  const uint32_t trc[3] = {icc::Sig("rTRC"), icc::Sig("gTRC"), icc::Sig("bTRC")};
  for (int c = 0; c < 3; ++c) {
    writer.AddTag(xyz[c], icc::XyzElementRaw(kDeviceRgbColorants[c][0], kDeviceRgbColorants[c][1], kDeviceRgbColorants[c][2]));
    writer.AddTag(trc[c], icc::ParaElement(0, {kDeviceGamma / 65536.0}));
  }
  return writer.Build();
}

// The device CMYK profile for the reference: its device-to-Lab table as the engine reads it
// (curves, then multilinear interpolation between the 16 corners), sampled on 17^4 points in
// double precision, so that the reference's own four-dimensional kernel does not differ;
// the Lab-to-device table is copied.
std::vector<uint8_t> ResampledCmykProfile(EngineContext& ctx) {
  std::vector<uint8_t> result;
  testing::RunInEngine(ctx, [&] {
    DocumentColorContext colors;
    CountedHandle<ColorSpace> space = GetDeviceColorSpace(ctx, colors, kDeviceCmyk);
    auto& profile = static_cast<IccProfileColorSpace&>(*space);
    auto& a2b = static_cast<IccLutTransform&>(*profile.luts[kIccA2B0]);
    auto& b2a = static_cast<IccLutTransform&>(*profile.luts[kIccB2A0]);
    auto curve = [&](int j, double x) {
      const IntArray& t = a2b.input_tables[static_cast<size_t>(j)]->Samples();
      const double position = std::clamp(x, 0.0, 1.0) * static_cast<double>(t.Size() - 1);
      const size_t i = std::min(static_cast<size_t>(position), t.Size() - 2);
      const double f = position - static_cast<double>(i);
      return (t[i] * (1 - f) + t[i + 1] * f) / 65536.0;
    };
    const IntArray& corners = a2b.clut->Samples();
    icc::AbLut lut;
    lut.a_to_b = true;
    lut.inputs = 4;
    lut.outputs = 3;
    for (int j = 0; j < 4; ++j) lut.a_curves.push_back(icc::CurvElement({}));
    for (int o = 0; o < 3; ++o) lut.b_curves.push_back(icc::CurvElement({}));
    lut.grid = {17, 17, 17, 17};
    lut.precision = 2;
    for (int c = 0; c < 17; ++c) {
      for (int m = 0; m < 17; ++m) {
        for (int y = 0; y < 17; ++y) {
          for (int k = 0; k < 17; ++k) {
            const double x[4] = {curve(0, c / 16.0), curve(1, m / 16.0), curve(2, y / 16.0), curve(3, k / 16.0)};
            for (int o = 0; o < 3; ++o) {
              double sum = 0;
              for (int corner = 0; corner < 16; ++corner) {
                double w = 1;
                for (int j = 0; j < 4; ++j) w *= (corner >> (3 - j)) & 1 ? x[j] : 1 - x[j];
                sum += w * corners[static_cast<size_t>(corner * 3 + o)] / 65536.0;
              }
              lut.clut.push_back(static_cast<uint16_t>(std::lround(std::clamp(sum, 0.0, 1.0) * 65535)));
            }
          }
        }
      }
    }
    icc::LegacyLut reverse;
    reverse.inputs = 3;
    reverse.outputs = 4;
    reverse.grid = 7;
    auto narrow = [](const IntArray& samples) {
      std::vector<uint16_t> out;
      for (size_t i = 0; i < samples.Size(); ++i) out.push_back(static_cast<uint16_t>(samples[i] / 257 * 257));
      return out;
    };
    for (size_t j = 0; j < 3; ++j) reverse.input_tables.push_back(narrow(b2a.input_tables[j]->Samples()));
    reverse.clut = narrow(b2a.clut->Samples());
    for (size_t o = 0; o < 4; ++o) reverse.output_tables.push_back(narrow(b2a.output_tables[o]->Samples()));
    icc::ProfileWriter writer;
    // Version 2, as the built-in profile: the reference reads the 8-bit table's Lab input in
    // the version-2 encoding then.
    writer.version = 0x02100000;
    writer.device_class = icc::Sig("prtr");
    writer.color_space = icc::Sig("CMYK");
    writer.pcs = icc::Sig("Lab ");
    writer.AddTag(icc::Sig("wtpt"), icc::XyzElementRaw(profile.media_white->x, profile.media_white->y, profile.media_white->z));
    const int forward = writer.AddTag(icc::Sig("A2B0"), icc::AbLutElement(lut));
    writer.AddSharedTag(icc::Sig("A2B1"), forward);
    writer.AddSharedTag(icc::Sig("A2B2"), forward);
    const int back = writer.AddTag(icc::Sig("B2A0"), icc::LegacyLutElement(reverse, true));
    writer.AddSharedTag(icc::Sig("B2A1"), back);
    writer.AddSharedTag(icc::Sig("B2A2"), back);
    result = writer.Build();
  });
  return result;
}

struct ReferenceSetup {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::vector<uint8_t> srgb_bytes = SpanBytes(BuiltInSrgbProfile());
  cmsHPROFILE reference_srgb = OpenBytes(srgb_bytes);
  DocumentColorContext colors;
  CountedHandle<ColorSpace> srgb;

  ReferenceSetup() {
    testing::RunInEngine(ctx, [&] { GetDefaultSrgbColorSpace(ctx, colors.output); });
    srgb = colors.output;
  }
  ~ReferenceSetup() { cmsCloseProfile(reference_srgb); }
};

class DeviceSpaceReferenceTest : public ::testing::TestWithParam<int> {};

TEST_P(DeviceSpaceReferenceTest, DeviceSpacesAgreeIntoSrgb) {
  ReferenceSetup setup;
  EngineContext& ctx = setup.ctx;
  const int intent = GetParam();
  struct Case {
    int kind;
    std::vector<uint8_t> bytes;
    int allowed;
  };
  const Case cases[] = {
      {kDeviceGray, DeviceGrayProfileBytes(), 2},
      {kDeviceRgb, DeviceRgbProfileBytes(), 2},
      {kDeviceCmyk, ResampledCmykProfile(ctx), 3},
  };
  for (const Case& c : cases) {
    CountedHandle<ColorSpace> space;
    testing::RunInEngine(ctx, [&] { space = GetDeviceColorSpace(ctx, setup.colors, c.kind); });
    cmsHPROFILE reference = OpenBytes(c.bytes);
    ASSERT_NE(reference, nullptr);
    for (const bool compensate : {false, true}) {
      const Agreement a = CompareIntoSrgb(ctx, *space, *setup.srgb, reference, setup.reference_srgb, intent,
                                          c.allowed, compensate);
      const std::string label = "device kind " + std::to_string(c.kind) + " intent " + std::to_string(intent) +
                                (compensate ? " compensated: " : ": ") + a.where;
      if (!compensate || c.kind != kDeviceCmyk) {
        EXPECT_LE(a.worst, c.allowed) << label;
        continue;
      }
      // For perceptual rendering the reference takes the black of device black itself (Lab
      // 0 here), where this engine takes the Lab round trip's black at every intent; only
      // the uncompensated transform is comparable.
      if (intent == 0) continue;
      // The two engines estimate the CMYK black differently (within 1 L*, see below); near
      // black the sRGB curve is steep, so a few dark colours differ by more there.
      EXPECT_LE(a.worst, 12) << label;
      EXPECT_LE(static_cast<double>(a.over) / static_cast<double>(a.total), 0.015) << label;
    }
    cmsCloseProfile(reference);
  }
}

// xyY of an XYZ triple, for the reference's profile constructors.
cmsCIExyY ToXyY(double x, double y, double z) {
  const double sum = x + y + z;
  return cmsCIExyY{x / sum, y / sum, y};
}

TEST_P(DeviceSpaceReferenceTest, CieSpacesAgreeIntoSrgb) {
  ReferenceSetup setup;
  EngineContext& ctx = setup.ctx;
  const int intent = GetParam();
  const Fixed d65[3] = {62289, 65536, 71372};
  const cmsCIExyY white = ToXyY(0.9505, 1.0, 1.0891);
  // CalGray, gamma 1.8 at D65.
  {
    IccProfileHandle ours;
    testing::RunInEngine(ctx, [&] { ours = MakeCalGrayProfile(ctx, d65, nullptr, 117965); });
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 117965 / 65536.0);
    cmsHPROFILE reference = cmsCreateGrayProfile(&white, curve);
    const Agreement a = CompareIntoSrgb(ctx, *ours, *setup.srgb, reference, setup.reference_srgb, intent, 2, true);
    EXPECT_LE(a.worst, 2) << "CalGray intent " << intent << ": " << a.where;
    cmsCloseProfile(reference);
    cmsFreeToneCurve(curve);
  }
  // CalRGB with the sRGB primaries at D65 and gamma 2.2, adapted to D50.
  {
    const double primaries[3][3] = {{0.4124, 0.2126, 0.0193}, {0.3576, 0.7152, 0.1192}, {0.1805, 0.0722, 0.9505}};
    Fixed matrix[3][3];
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < 3; ++i) matrix[c][i] = static_cast<Fixed>(std::lround(primaries[c][i] * 65536));
    }
    const Fixed gammas[3] = {144179, 144179, 144179};
    IccProfileHandle ours;
    testing::RunInEngine(ctx, [&] { ours = MakeCalRgbProfile(ctx, d65, nullptr, matrix, gammas, true); });
    cmsCIExyYTRIPLE xyy = {ToXyY(primaries[0][0], primaries[0][1], primaries[0][2]),
                           ToXyY(primaries[1][0], primaries[1][1], primaries[1][2]),
                           ToXyY(primaries[2][0], primaries[2][1], primaries[2][2])};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 144179 / 65536.0);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE reference = cmsCreateRGBProfile(&white, &xyy, curves);
    const Agreement a = CompareIntoSrgb(ctx, *ours, *setup.srgb, reference, setup.reference_srgb, intent, 2, true);
    EXPECT_LE(a.worst, 2) << "CalRGB intent " << intent << ": " << a.where;
    cmsCloseProfile(reference);
    cmsFreeToneCurve(curve);
  }
  // Lab values at D50 through the value converter.
  {
    const Fixed range[6] = {0, 100 * kFixedOne, -128 * kFixedOne, 127 * kFixedOne, -128 * kFixedOne, 127 * kFixedOne};
    IccProfileHandle ours;
    testing::RunInEngine(ctx, [&] { ours = MakeLabProfile(ctx, kDeviceWhite, nullptr, range); });
    cmsHPROFILE reference = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM transform = cmsCreateTransform(reference, TYPE_Lab_DBL, setup.reference_srgb, TYPE_RGB_DBL,
                                                 static_cast<cmsUInt32Number>(intent),
                                                 cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
    double worst = 0;
    std::string where;
    testing::RunInEngine(ctx, [&] {
      ColorConverter* converter = ours->CreateValueConverter(*setup.srgb, intent, kConverterForValues, false);
      for (int l = 20; l <= 100; l += 10) {
        for (int a = -40; a <= 40; a += 20) {
          for (int b = -40; b <= 40; b += 20) {
            // Colours with a negative X or Z are no colours: this engine takes those
            // components as 0, the reference keeps them negative.
            if (l + a * 0.232 < 0 || l - b * 0.58 < 0) continue;
            const Fixed in[3] = {l * kFixedOne, a * kFixedOne, b * kFixedOne};
            Fixed out[3];
            converter->ConvertPixel(reinterpret_cast<uint8_t*>(out), 4, reinterpret_cast<const uint8_t*>(in), 4);
            const double lab[3] = {static_cast<double>(l), static_cast<double>(a), static_cast<double>(b)};
            double rgb[3];
            cmsDoTransform(transform, lab, rgb, 1);
            for (int o = 0; o < 3; ++o) {
              const double difference = std::fabs(out[o] / 65536.0 - std::clamp(rgb[o], 0.0, 1.0)) * 255;
              if (difference > worst) {
                worst = difference;
                where = "Lab " + std::to_string(l) + " " + std::to_string(a) + " " + std::to_string(b) + " channel " +
                        std::to_string(o) + " ours " + std::to_string(out[o] / 256.0) + " reference " +
                        std::to_string(rgb[o] * 255);
              }
            }
          }
        }
      }
    });
    EXPECT_LE(worst, 2.0) << "Lab intent " << intent << ": " << where;
    cmsDeleteTransform(transform);
    cmsCloseProfile(reference);
  }
}

// The RGB, gray and Lab profiles of the named profile packages that both engines take.
TEST_P(DeviceSpaceReferenceTest, InstalledProfilesAgreeIntoSrgb) {
  ReferenceSetup setup;
  EngineContext& ctx = setup.ctx;
  const int intent = GetParam();
  const std::vector<std::string> paths = testing::NamedProfilePaths();
  int compared = 0;
  for (const std::string& path : paths) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    cmsHPROFILE reference = OpenBytes(bytes);
    if (reference == nullptr) continue;
    const cmsColorSpaceSignature space = cmsGetColorSpace(reference);
    const cmsProfileClassSignature kind = cmsGetDeviceClass(reference);
    const bool wanted = (space == cmsSigRgbData || space == cmsSigGrayData) &&
                        kind != cmsSigLinkClass && kind != cmsSigAbstractClass && kind != cmsSigNamedColorClass;
    const testing::ProfileBytes profile_bytes(ctx, bytes);
    IccProfileHandle ours;
    const std::optional<ErrorRecord> parse_error = testing::CaptureError(ctx, [&] {
      ours = profile_bytes.Parse(ctx);
      ColorConverter* probe = ours->CreateSampleConverter(*setup.srgb, intent, kConverterForSamples, false);
      (void)probe;
    });
    if (!wanted || parse_error) {
      cmsCloseProfile(reference);
      continue;
    }
    const bool tabled = cmsIsCLUT(reference, static_cast<cmsUInt32Number>(intent), LCMS_USED_AS_INPUT);
    const int allowed = tabled ? 3 : 2;
    const Agreement a = CompareIntoSrgb(ctx, *ours, *setup.srgb, reference, setup.reference_srgb, intent, allowed, true);
    EXPECT_LE(a.worst, allowed) << path << " intent " << intent << ": " << a.where;
    ++compared;
    cmsCloseProfile(reference);
  }
  EXPECT_GT(compared, 0);
  std::printf("intent %d: %d installed profiles compared\n", intent, compared);
}

// A named profile as both engines read it; the reference's handle is closed with it.
struct NamedProfile {
  NamedProfile(EngineContext& ctx, const char* name)
      : path(testing::NamedProfilePath(name)), data(ReadNamed(path)), bytes(ctx, data) {
    reference = OpenBytes(data);
    EXPECT_NE(reference, nullptr) << path << ": tools/install-deps.sh installs it";
    if (reference != nullptr) testing::RunInEngine(ctx, [&] { ours = bytes.Parse(ctx); });
  }
  ~NamedProfile() {
    if (reference != nullptr) cmsCloseProfile(reference);
  }
  NamedProfile(const NamedProfile&) = delete;
  NamedProfile& operator=(const NamedProfile&) = delete;

  static std::vector<uint8_t> ReadNamed(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  std::string path;
  std::vector<uint8_t> data;
  testing::ProfileBytes bytes;
  cmsHPROFILE reference = nullptr;
  IccProfileHandle ours;
};

// The CMYK printer profiles over XYZ as destinations, from sRGB: their 16-bit B2A tables read
// the connection space in their own encoding (1.0 at 0x8000) through a matrix that lifts the
// white to 1.0, and clip what that matrix lifts past their domain.
TEST_P(DeviceSpaceReferenceTest, PrinterProfilesAgreeFromSrgb) {
  ReferenceSetup setup;
  EngineContext& ctx = setup.ctx;
  const int intent = GetParam();
  constexpr int kPrinterAllowed = 2;
  for (const char* name : {"ghostscript/gray_to_k.icc", "ghostscript/ps_cmyk.icc"}) {
    const NamedProfile profile(ctx, name);
    if (!profile.ours) continue;
    const Agreement a = testing::CompareConversion(ctx, *setup.srgb, *profile.ours, setup.reference_srgb,
                                                   profile.reference, intent, kPrinterAllowed, false);
    std::printf("%s intent %d: largest difference %d of 255 (%s)\n", name, intent, a.worst, a.where.c_str());
    EXPECT_LE(a.worst, kPrinterAllowed) << profile.path << " intent " << intent << ": " << a.where;
  }
}

// The largest difference, in 1/255, between our value converter (no black-point
// compensation) and the reference's double-precision transform into sRGB, on every node of a
// 5^4 CMYK lattice.
double LatticeDifference(EngineContext& ctx, IccProfileColorSpace& source, IccProfileColorSpace& srgb,
                         cmsHPROFILE reference, cmsHPROFILE reference_srgb, int intent, std::string& where) {
  cmsHTRANSFORM transform = cmsCreateTransform(reference, TYPE_CMYK_DBL, reference_srgb, TYPE_RGB_DBL,
                                               static_cast<cmsUInt32Number>(intent), cmsFLAGS_NOCACHE);
  EXPECT_NE(transform, nullptr);
  if (transform == nullptr) return 1e9;
  double worst = 0;
  testing::RunInEngine(ctx, [&] {
    IccValueConverter converter(ctx, BuildIccTransform(source, srgb, intent, 0, false, false), source);
    for (int index = 0; index < 625; ++index) {
      Fixed in[4];
      double cmyk[4];
      for (int j = 0, rest = index; j < 4; ++j, rest /= 5) {
        in[j] = rest % 5 * 16384;
        cmyk[j] = rest % 5 * 25.0;
      }
      Fixed out[3];
      converter.ConvertPixel(reinterpret_cast<uint8_t*>(out), 4, reinterpret_cast<const uint8_t*>(in), 4);
      double rgb[3];
      cmsDoTransform(transform, cmyk, rgb, 1);
      for (int o = 0; o < 3; ++o) {
        const double difference = std::fabs(out[o] / 65536.0 - std::clamp(rgb[o], 0.0, 1.0)) * 255;
        if (difference <= worst) continue;
        worst = difference;
        where = "CMYK " + std::to_string(cmyk[0]) + " " + std::to_string(cmyk[1]) + " " + std::to_string(cmyk[2]) +
                " " + std::to_string(cmyk[3]) + " channel " + std::to_string(o);
      }
    }
  });
  cmsDeleteTransform(transform);
  return worst;
}

// The CMYK printer profiles as sources, into sRGB: their four-input tables, 16-bit ones over
// Lab in the legacy encoding (L* = 100 at 0xFF00) and over XYZ, read as the reference reads
// them. Without black-point compensation, where the two engines' black estimates do not
// enter. On the lattice of quarter steps, which holds the nodes of the 5-point grids, the two
// four-dimensional kernels (multilinear here) agree; between nodes they part where a cell
// bends sharply (up to 40 of 255 in ps_cmyk's yellow), so the byte grid is held only for
// default_cmyk.icc, whose 9-point grid behind its input curves leaves no such cells.
TEST_P(DeviceSpaceReferenceTest, PrinterProfilesAgreeIntoSrgb) {
  ReferenceSetup setup;
  EngineContext& ctx = setup.ctx;
  const int intent = GetParam();
  for (const char* name : {"ghostscript/default_cmyk.icc", "ghostscript/ps_cmyk.icc", "ghostscript/gray_to_k.icc"}) {
    const NamedProfile profile(ctx, name);
    if (!profile.ours) continue;
    const std::string& path = profile.path;
    cmsHPROFILE reference = profile.reference;
    IccProfileColorSpace& ours = *profile.ours;
    auto& srgb = static_cast<IccProfileColorSpace&>(*setup.srgb);
    std::string where;
    const double lattice = LatticeDifference(ctx, ours, srgb, reference, setup.reference_srgb, intent, where);
    std::printf("%s into sRGB, intent %d: largest difference on the lattice %.3f of 255 (%s)\n", name, intent,
                lattice, where.c_str());
    EXPECT_LE(lattice, 1.0) << path << " intent " << intent << ": " << where;
    if (std::string(name) == "ghostscript/default_cmyk.icc") {
      const Agreement a = CompareIntoSrgb(ctx, ours, *setup.srgb, reference, setup.reference_srgb, intent, 2, false);
      EXPECT_LE(a.worst, 2) << path << " intent " << intent << ": " << a.where;
    }
  }
}

// A chart for looking at: four ink ramps, a cyan x magenta square and an RGB hue ramp, ours
// on the left and the reference's on the right, written to colour_chart.png.
TEST(ColourChartTest, WritesOursBesideTheReference) {
  ReferenceSetup setup;
  EngineContext& ctx = setup.ctx;
  constexpr int kWidth = 256;
  std::vector<uint8_t> cmyk;  // 4 ramps of 24 rows, then a 256-row square
  for (int ink = 0; ink < 4; ++ink) {
    for (int row = 0; row < 24; ++row) {
      for (int x = 0; x < kWidth; ++x) {
        for (int k = 0; k < 4; ++k) cmyk.push_back(k == ink ? static_cast<uint8_t>(x) : 0);
      }
    }
  }
  for (int y = 0; y < kWidth; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      cmyk.insert(cmyk.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 0});
    }
  }
  std::vector<uint8_t> rgb;  // a hue ramp of 48 rows
  for (int row = 0; row < 48; ++row) {
    for (int x = 0; x < kWidth; ++x) {
      const double h = x * 6.0 / kWidth;
      const int sector = static_cast<int>(h);
      const auto up = static_cast<uint8_t>((h - sector) * 255);
      const auto down = static_cast<uint8_t>(255 - up);
      const uint8_t table[6][3] = {{255, up, 0}, {down, 255, 0}, {0, 255, up}, {0, down, 255}, {up, 0, 255}, {255, 0, down}};
      rgb.insert(rgb.end(), table[sector], table[sector] + 3);
    }
  }
  std::vector<uint8_t> ours;
  testing::RunInEngine(ctx, [&] {
    ColorConverter* from_cmyk = GetDeviceColorSpace(ctx, setup.colors, kDeviceCmyk)
                                    ->CreateSampleConverter(*setup.srgb, 1, kConverterForSamples, false);
    ColorConverter* from_rgb = GetDeviceColorSpace(ctx, setup.colors, kDeviceRgb)
                                   ->CreateSampleConverter(*setup.srgb, 1, kConverterForSamples, false);
    ours = testing::ConvertRow(*from_cmyk, cmyk, 4, 3);
    const std::vector<uint8_t> hues = testing::ConvertRow(*from_rgb, rgb, 3, 3);
    ours.insert(ours.end(), hues.begin(), hues.end());
  });
  cmsHPROFILE cmyk_profile = OpenBytes(ResampledCmykProfile(ctx));
  cmsHPROFILE rgb_profile = OpenBytes(DeviceRgbProfileBytes());
  cmsHTRANSFORM from_cmyk = cmsCreateTransform(cmyk_profile, TYPE_CMYK_8, setup.reference_srgb, TYPE_RGB_8, 1,
                                               cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOOPTIMIZE);
  cmsHTRANSFORM from_rgb = cmsCreateTransform(rgb_profile, TYPE_RGB_8, setup.reference_srgb, TYPE_RGB_8, 1,
                                              cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOOPTIMIZE);
  std::vector<uint8_t> theirs(ours.size());
  // TYPE_CMYK_8 counts ink as 0..255 like ours.
  cmsDoTransform(from_cmyk, cmyk.data(), theirs.data(), static_cast<cmsUInt32Number>(cmyk.size() / 4));
  cmsDoTransform(from_rgb, rgb.data(), theirs.data() + cmyk.size() / 4 * 3, static_cast<cmsUInt32Number>(rgb.size() / 3));
  cmsDeleteTransform(from_cmyk);
  cmsDeleteTransform(from_rgb);
  cmsCloseProfile(cmyk_profile);
  cmsCloseProfile(rgb_profile);
  const int height = static_cast<int>(ours.size() / 3 / kWidth);
  std::vector<uint8_t> chart;
  int worst = 0;
  for (int y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(y) * kWidth * 3;
    chart.insert(chart.end(), ours.begin() + static_cast<ptrdiff_t>(row), ours.begin() + static_cast<ptrdiff_t>(row + kWidth * 3));
    chart.insert(chart.end(), 8 * 3, 255);
    chart.insert(chart.end(), theirs.begin() + static_cast<ptrdiff_t>(row), theirs.begin() + static_cast<ptrdiff_t>(row + kWidth * 3));
    for (size_t i = row; i < row + kWidth * 3; ++i) worst = std::max(worst, std::abs(ours[i] - theirs[i]));
  }
  EXPECT_TRUE(testing::WriteRgbPng("colour_chart.png", 2 * kWidth + 8, height, chart));
  // The compensated black ends differ most: the two engines estimate the CMYK black apart.
  EXPECT_LE(worst, 8);
}

TEST(BlackPointReferenceTest, BuiltInCmykBlackAtRelativeIntent) {
  ReferenceSetup setup;
  EngineContext& ctx = setup.ctx;
  const std::vector<uint8_t> bytes = SpanBytes(BuiltInCmykProfile());
  cmsHPROFILE reference = OpenBytes(bytes);
  cmsCIEXYZ black;
  ASSERT_TRUE(cmsDetectBlackPoint(&black, reference, INTENT_RELATIVE_COLORIMETRIC, 0));
  cmsCIELab lab;
  cmsXYZ2Lab(nullptr, &lab, &black);
  cmsCloseProfile(reference);
  testing::RunInEngine(ctx, [&] {
    CountedHandle<ColorSpace> space = GetDeviceColorSpace(ctx, setup.colors, kDeviceCmyk);
    const Fixed ours = SourceBlackPoint(static_cast<IccProfileColorSpace&>(*space), 1);
    EXPECT_NEAR(ours * 100.0 / 65536, lab.L, 1.0);
  });
}

INSTANTIATE_TEST_SUITE_P(Intents, DeviceSpaceReferenceTest, ::testing::Values(0, 1, 3));

}  // namespace
}  // namespace scryva

#endif
