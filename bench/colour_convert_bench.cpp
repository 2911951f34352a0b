// Pixels per second converting 2,000 x 2,000 RGB and CMYK images (gradients with noise) into
// sRGB bytes at the relative colorimetric intent with black-point compensation: the device
// RGB and CMYK spaces through their sample converters, beside the reference colour engine
// (cmsDoTransform, same profiles, same flags) in the same run. Also the time to build the
// first converter beside cmsCreateTransform. Ratios are ours over the reference.

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/bench_timer.h"
#include "colour/icc/builtin_profiles.h"
#include "colour/icc/icc_profile.h"
#include "platform/services.h"
#include "raster/plane_records.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tools/data/icc_writer.h"

#if SCRYVA_HAVE_LCMS2
#include <lcms2.h>
#endif

namespace {

using namespace scryva;

constexpr int kSide = 2000;
constexpr int kRepeats = 3;

std::vector<uint8_t> GradientImage(int components) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> noise(-6, 6);
  std::vector<uint8_t> image(static_cast<size_t>(kSide) * kSide * static_cast<size_t>(components));
  size_t at = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int base[4] = {x * 255 / kSide, y * 255 / kSide, (x + y) * 255 / (2 * kSide), (x * y / kSide) * 255 / kSide};
      for (int c = 0; c < components; ++c) {
        image[at++] = static_cast<uint8_t>(std::clamp(base[c] + noise(random), 0, 255));
      }
    }
  }
  return image;
}

double ConvertOurs(ColorConverter& converter, const std::vector<uint8_t>& image, int components,
                   std::vector<uint8_t>& out) {
  PlaneSteps source_steps{components, 0, 1, components, components * kSide, true};
  PlaneSteps destination_steps{3, 0, 1, 3, 3 * kSide, true};
  const IntRect origin{0, 0, kSide, kSide};
  PlaneDescriptor source{const_cast<uint8_t*>(image.data()), &origin, &source_steps};
  PlaneDescriptor destination{out.data(), &origin, &destination_steps};
  return bench::BestSeconds(kRepeats, [&] {
    converter.ConvertRect(destination, source, origin);
    bench::KeepAlive(out[12345]);
  });
}

#if SCRYVA_HAVE_LCMS2
std::vector<uint8_t> DeviceRgbBytes() {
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
#endif

}  // namespace

int main() {
  platform::SystemServices services;
  auto ctx_owner = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_owner;
  auto error = TryRun(ctx, [&] {
    DocumentColorContext colors;
    CountedHandle<ColorSpace> srgb = GetDefaultSrgbColorSpace(ctx, colors.output);
#if SCRYVA_HAVE_LCMS2
    const std::span<const uint8_t> srgb_bytes = BuiltInSrgbProfile();
    const std::span<const uint8_t> cmyk_bytes = BuiltInCmykProfile();
    const std::vector<uint8_t> rgb_bytes = DeviceRgbBytes();
    cmsHPROFILE reference_srgb = cmsOpenProfileFromMem(srgb_bytes.data(), static_cast<cmsUInt32Number>(srgb_bytes.size()));
#endif
    std::printf("%dx%d image into sRGB bytes, relative colorimetric, black-point compensation\n", kSide, kSide);
    const double pixels = static_cast<double>(kSide) * kSide;
    for (const int kind : {kDeviceRgb, kDeviceCmyk}) {
      const int components = kind == kDeviceRgb ? 3 : 4;
      const char* name = kind == kDeviceRgb ? "RGB" : "CMYK";
      const std::vector<uint8_t> image = GradientImage(components);
      std::vector<uint8_t> out(static_cast<size_t>(pixels) * 3);
      ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
      // A fresh document's spaces: the first converter builds the transform.
      DocumentColorContext fresh;
      CountedHandle<ColorSpace> space = GetDeviceColorSpace(ctx, fresh, kind);
      const auto start = std::chrono::steady_clock::now();
      ColorConverter* converter = space->CreateSampleConverter(*srgb, 1, kConverterForSamples, false);
      const std::chrono::duration<double> build = std::chrono::steady_clock::now() - start;
      const double ours = ConvertOurs(*converter, image, components, out);
      char label[96];
      std::snprintf(label, sizeof(label), "%s ours (pixels)", name);
      bench::PrintRate(label, pixels, ours);
      std::printf("%-44s %14.1f us\n", (std::string(name) + " ours first converter build").c_str(), build.count() * 1e6);
#if SCRYVA_HAVE_LCMS2
      cmsHPROFILE source = kind == kDeviceRgb
                               ? cmsOpenProfileFromMem(rgb_bytes.data(), static_cast<cmsUInt32Number>(rgb_bytes.size()))
                               : cmsOpenProfileFromMem(cmyk_bytes.data(), static_cast<cmsUInt32Number>(cmyk_bytes.size()));
      const auto reference_start = std::chrono::steady_clock::now();
      cmsHTRANSFORM transform = cmsCreateTransform(source, kind == kDeviceRgb ? TYPE_RGB_8 : TYPE_CMYK_8, reference_srgb,
                                                   TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION);
      const std::chrono::duration<double> reference_build = std::chrono::steady_clock::now() - reference_start;
      std::vector<uint8_t> reference_out(out.size());
      const double reference = bench::BestSeconds(kRepeats, [&] {
        cmsDoTransform(transform, image.data(), reference_out.data(), static_cast<cmsUInt32Number>(pixels));
        bench::KeepAlive(reference_out[12345]);
      });
      std::snprintf(label, sizeof(label), "%s reference (pixels)", name);
      bench::PrintRate(label, pixels, reference);
      std::printf("%-44s %14.1f us\n", (std::string(name) + " reference cmsCreateTransform").c_str(), reference_build.count() * 1e6);
      bench::PrintRatio((std::string(name) + " speed ours / reference").c_str(), 1 / ours, 1 / reference);
      bench::PrintRatio((std::string(name) + " build time ours / reference").c_str(), build.count(), reference_build.count());
      int worst = 0;
      for (size_t i = 0; i < out.size(); ++i) worst = std::max(worst, std::abs(out[i] - reference_out[i]));
      std::printf("%-44s %14d\n", (std::string(name) + " largest byte difference").c_str(), worst);
      cmsDeleteTransform(transform);
      cmsCloseProfile(source);
#endif
    }
#if SCRYVA_HAVE_LCMS2
    cmsCloseProfile(reference_srgb);
#endif
  });
  if (error) {
    std::fprintf(stderr, "error: %s %d\n", error->domain, error->code);
    return 1;
  }
  return 0;
}
