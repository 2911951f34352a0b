#pragma once
// Conversions into the built-in sRGB space set beside the reference colour engine's on the
// same profiles (double precision, black-point compensation as asked).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "colour/icc/icc_converters.h"
#include "colour/icc/icc_profile.h"
#include "colour/icc/icc_transform_builder.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "tests/colour/icc/colour_test_support.h"
#include "tests/support/engine_scope.h"

#if SCRYVA_HAVE_LCMS2
#include <lcms2.h>

namespace scryva::testing {

// Every test input: 17 grays, 9^3 RGB or 9^4 CMYK, bytes.
inline std::vector<uint8_t> GridInput(int components) {
  const int steps = components == 1 ? 17 : 9;
  size_t points = 1;
  for (int j = 0; j < components; ++j) points *= static_cast<size_t>(steps);
  std::vector<uint8_t> bytes;
  for (size_t index = 0; index < points; ++index) {
    size_t rest = index;
    for (int j = 0; j < components; ++j) {
      bytes.push_back(static_cast<uint8_t>(std::min<size_t>(255, (rest % static_cast<size_t>(steps)) * 256 / (static_cast<size_t>(steps) - 1))));
      rest /= static_cast<size_t>(steps);
    }
  }
  return bytes;
}

inline cmsUInt32Number DoubleFormat(int components) {
  switch (components) {
    case 1:
      return TYPE_GRAY_DBL;
    case 3:
      return TYPE_RGB_DBL;
    default:
      return TYPE_CMYK_DBL;
  }
}

// The largest difference, in output bytes, between our sample converter and the reference's
// double-precision transform of the same inputs.
struct Agreement {
  int worst = 0;
  // Output bytes more than `allowed` away from the reference's.
  size_t over = 0;
  size_t total = 0;
  std::string where;
};

// How our sample converter and the reference's double-precision transform agree on the
// grid inputs converted from `source` into `destination`.
// With `compensate` clear, our side runs a transform built without black-point compensation
// through a converter of its own.
inline Agreement CompareConversion(EngineContext& ctx, ColorSpace& source, ColorSpace& destination,
                                   cmsHPROFILE reference_source, cmsHPROFILE reference_destination, int intent,
                                   int allowed, bool compensate) {
  Agreement agreement;
  const int n = source.ComponentCount();
  const int outputs = destination.ComponentCount();
  const std::vector<uint8_t> input = GridInput(n);
  std::vector<uint8_t> ours;
  RunInEngine(ctx, [&] {
    if (compensate) {
      ColorConverter* converter = source.CreateSampleConverter(destination, intent, kConverterForSamples, false);
      ours = ConvertRow(*converter, input, n, outputs);
    } else {
      IccTransformHandle transform =
          BuildIccTransform(static_cast<IccProfileColorSpace&>(source), static_cast<IccProfileColorSpace&>(destination),
                            intent, 0, false, false);
      Arena& arena = ctx.CurrentTask().TransientArena();
      IccSampleConverter converter(ctx, arena, transform);
      ours = ConvertRow(converter, input, n, outputs);
    }
  });
  cmsHTRANSFORM transform =
      cmsCreateTransform(reference_source, DoubleFormat(n), reference_destination, DoubleFormat(outputs),
                         static_cast<cmsUInt32Number>(intent),
                         (compensate ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0) | cmsFLAGS_NOCACHE);
  EXPECT_NE(transform, nullptr);
  if (transform == nullptr) return agreement;
  // The reference's CMYK doubles run 0..100, every other kind 0..1.
  auto scale = [](int components) { return components == 4 ? 100.0 : 1.0; };
  const size_t count = input.size() / static_cast<size_t>(n);
  std::vector<double> in(input.size());
  for (size_t i = 0; i < input.size(); ++i) in[i] = input[i] / 255.0 * scale(n);
  std::vector<double> out(count * static_cast<size_t>(outputs));
  cmsDoTransform(transform, in.data(), out.data(), static_cast<cmsUInt32Number>(count));
  cmsDeleteTransform(transform);
  agreement.total = out.size();
  for (size_t i = 0; i < out.size(); ++i) {
    const int expected = static_cast<int>(std::lround(std::clamp(out[i] / scale(outputs), 0.0, 1.0) * 255));
    const int difference = std::abs(expected - ours[i]);
    if (difference > allowed) ++agreement.over;
    if (difference > agreement.worst) {
      agreement.worst = difference;
      const size_t pixel = i / static_cast<size_t>(outputs);
      agreement.where = "input";
      for (int j = 0; j < n; ++j) {
        agreement.where += " " + std::to_string(input[pixel * static_cast<size_t>(n) + static_cast<size_t>(j)]);
      }
      agreement.where += " channel " + std::to_string(i % static_cast<size_t>(outputs)) + " ours " +
                         std::to_string(ours[i]) + " reference " + std::to_string(expected);
    }
  }
  return agreement;
}

inline Agreement CompareIntoSrgb(EngineContext& ctx, ColorSpace& source, ColorSpace& srgb, cmsHPROFILE reference_source,
                                 cmsHPROFILE reference_srgb, int intent, int allowed, bool compensate) {
  return CompareConversion(ctx, source, srgb, reference_source, reference_srgb, intent, allowed, compensate);
}

inline cmsHPROFILE OpenBytes(const std::vector<uint8_t>& bytes) {
  return cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
}

}  // namespace scryva::testing

#endif
