// Fuzzes the profile parser: a profile read from memory, then every table it defers loaded
// and every tag turned into stages that run a few values, as a transform build would; then
// transforms to and from the built-in sRGB space at each intent, through converters that
// convert a few samples and values. Errors must be the parser's own (codes 0, 2 and 5) or
// the builder's (0 and 2); nothing may crash, hang or allocate past the cap of a table.

#include <cstddef>
#include <cstdint>

#include "colour/icc/clut_stage.h"
#include "colour/icc/builtin_profiles.h"
#include "colour/icc/curve_stages.h"
#include "colour/icc/icc_converters.h"
#include "colour/icc/icc_profile.h"
#include "pdf/io/memory_data_source.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void RunStage(const IccStage& stage) {
  static constexpr Fixed kProbes[] = {0, 1, 0x8000, 0xFFFF, 0x10000, -0x10000, 0x7FFFFFFF};
  for (const Fixed probe : kProbes) {
    Fixed values[kIccMaxChannels] = {probe, 0x10000 - probe, probe / 3, 0x4000};
    stage.Apply(values);
  }
}

void RunCurves(EngineContext& ctx, const HeapVector<IccCurveHandle>& curves) {
  for (const IccCurveHandle& curve : curves) {
    for (const bool forward : {true, false}) {
      // An inverse may be refused (gamma <= 0, a <= 0, ...): that is the builder's error.
      auto error = TryRun(ctx, [&] { RunStage(*MakeCurveStage(ctx, forward, *curve, 0)); });
      if (error) Check(error->IsRuntime(kMalformed) || error->IsRuntime(kOutOfMemory));
    }
  }
}

void LoadEverything(EngineContext& ctx, IccProfileColorSpace& profile) {
  for (const IccCurveHandle& curve : profile.curves) {
    if (curve) RunStage(*MakeCurveStage(ctx, true, *curve, 0));
  }
  for (const IccLutTagHandle& lut : profile.luts) {
    if (!lut) continue;
    if (lut->IsLegacy()) {
      auto& legacy = static_cast<IccLutTransform&>(*lut);
      for (SharedTableHandle& table : legacy.input_tables) table->Samples();
      for (SharedTableHandle& table : legacy.output_tables) table->Samples();
      const int32_t grid[kIccMaxChannels] = {legacy.grid_points, legacy.grid_points, legacy.grid_points,
                                             legacy.grid_points};
      // The kernel named by the colour spaces may not fit the table; the stage must cope.
      RunStage(*MakeClutStage(ctx, legacy.clut, lut->inputs, lut->outputs, grid, profile.color_space,
                              profile.pcs));
    } else {
      auto& ab = static_cast<IccLutAB&>(*lut);
      RunCurves(ctx, ab.a_curves);
      RunCurves(ctx, ab.m_curves);
      RunCurves(ctx, ab.b_curves);
      if (ab.clut) {
        RunStage(*MakeClutStage(ctx, ab.clut, lut->inputs, lut->outputs, ab.grid_points.Data(),
                                profile.color_space, profile.pcs));
      }
    }
  }
}

void ConvertSome(ColorConverter& converter, int32_t inputs) {
  static constexpr uint8_t kSamples[] = {0, 0, 0, 0, 255, 255, 255, 255, 7, 128, 200, 33};
  uint8_t out[kIccMaxChannels];
  for (size_t at = 0; at + static_cast<size_t>(inputs) <= sizeof(kSamples); at += static_cast<size_t>(inputs)) {
    converter.ConvertPixel(out, 1, kSamples + at, 1);
  }
  // Rows of noise, long enough that the first sends the next past the key cache.
  if (inputs > kIccMaxChannels) return;
  constexpr int32_t kWidth = 80;
  constexpr int32_t kRows = 3;
  uint8_t source[kWidth * kRows * kIccMaxChannels];
  uint8_t destination[kWidth * kRows * kIccMaxChannels];
  uint32_t seed = 7;
  for (uint8_t& b : source) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  const IntRect origin{0, 0, kWidth, kRows};
  const PlaneSteps source_steps{inputs, 0, 1, inputs, inputs * kWidth, true};
  const PlaneSteps destination_steps{kIccMaxChannels, 0, 1, kIccMaxChannels, kIccMaxChannels * kWidth, true};
  converter.ConvertRect({destination, &origin, &destination_steps}, {source, &origin, &source_steps}, origin);
}

// Converters from the profile into sRGB and back, at each intent: only the builder's codes.
void ConvertWithSrgb(EngineContext& ctx, IccProfileColorSpace& profile) {
  CountedHandle<ColorSpace> slot;
  CountedHandle<ColorSpace> srgb = GetDefaultSrgbColorSpace(ctx, slot);
  for (int32_t intent = 0; intent < 4; ++intent) {
    for (const bool outward : {true, false}) {
      ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
      auto error = TryRun(ctx, [&] {
        ColorSpace& from = outward ? static_cast<ColorSpace&>(profile) : *srgb;
        ColorSpace& to = outward ? *srgb : static_cast<ColorSpace&>(profile);
        ConvertSome(*from.CreateSampleConverter(to, intent, kConverterForSamples, false), from.ComponentCount());
        ColorConverter* values = from.CreateValueConverter(to, intent, kConverterForValues, false);
        const Fixed in[kIccMaxChannels] = {0x8000, -5, 0x10000, 0x12345};
        Fixed out[kIccMaxChannels];
        values->ConvertPixel(reinterpret_cast<uint8_t*>(out), 4, reinterpret_cast<const uint8_t*>(in), 4);
      });
      if (error) Check(error->IsRuntime(kMalformed) || error->IsRuntime(kOutOfMemory));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineContext& ctx = fuzz::FuzzContext();
  auto error = TryRun(ctx, [&] {
    const DataSourceHandle source = MakeCounted<MemoryDataSource>(ctx, ctx, data, size);
    const IccProfileHandle profile = ParseIccProfile(ctx, source);
    Check(profile->ComponentCount() >= 1 && profile->ComponentCount() <= 4);
    LoadEverything(ctx, *profile);
    ConvertWithSrgb(ctx, *profile);
  });
  if (error) {
    Check(error->IsRuntime(kOutOfMemory) || error->IsRuntime(kMalformed) ||
          error->IsRuntime(kUnsupported));
  }
  return 0;
}
