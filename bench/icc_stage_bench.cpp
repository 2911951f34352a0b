// Vectors per second through transform stages: a 17-point RGB grid (tetrahedral), a
// 17-point CMYK-to-Lab grid (4-D multilinear) and an sRGB matrix/TRC chain (three
// parametric curves and the colorant matrix), each run through the chain directly and
// through the result cache, on 4,096 distinct inputs and on 16 colours repeated (solid
// fills). The reference colour engine evaluates the same tables in the same run (16-bit
// pipelines); the ratios are ours over its rate, and the largest difference between the two
// results is printed as a check that both compute the same thing.

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/bench_timer.h"
#include "colour/icc/clut_stage.h"
#include "colour/icc/curve_stages.h"
#include "colour/icc/icc_signature.h"
#include "colour/icc/icc_transform.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"

#if SCRYVA_HAVE_LCMS2
#include <lcms2.h>
#endif

namespace {

using namespace scryva;

constexpr int kInputs = 4096;
constexpr int kPasses = 200;
constexpr int kRepeats = 5;

double Smooth(const double* in, int inputs, int output) {
  double v = 0.05 * (output + 1);
  for (int j = 0; j < inputs; ++j) v += std::sin(in[j] * (1.3 + 0.4 * j + 0.2 * output)) * 0.3;
  return std::fmin(std::fmax(v, 0.0), 1.0);
}

// A 17-point grid of a smooth function, as 16-bit samples (first input slowest).
std::vector<uint16_t> Grid(int inputs, int outputs) {
  size_t points = 1;
  for (int j = 0; j < inputs; ++j) points *= 17;
  std::vector<uint16_t> samples;
  for (size_t index = 0; index < points; ++index) {
    double in[4];
    size_t rest = index;
    for (int j = inputs - 1; j >= 0; --j) {
      in[j] = static_cast<double>(rest % 17) / 16;
      rest /= 17;
    }
    for (int o = 0; o < outputs; ++o) samples.push_back(static_cast<uint16_t>(std::lround(Smooth(in, inputs, o) * 65535)));
  }
  return samples;
}

struct Inputs {
  std::vector<Fixed> values;      // kInputs x 4
  std::vector<uint16_t> words;    // the same, as 16-bit samples
};

Inputs MakeInputs(bool repeated) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> sample(0, 65535);
  Inputs inputs;
  std::vector<uint16_t> palette(16 * 4);
  for (uint16_t& w : palette) w = static_cast<uint16_t>(sample(random));
  for (int i = 0; i < kInputs; ++i) {
    for (int j = 0; j < 4; ++j) {
      const uint16_t w = repeated ? palette[static_cast<size_t>((i % 16) * 4 + j)] : static_cast<uint16_t>(sample(random));
      inputs.words.push_back(w);
      inputs.values.push_back(w + (w > 32767 ? 1 : 0));
    }
  }
  return inputs;
}

struct Case {
  const char* name;
  int inputs;
  IccTransform* transform;
#if SCRYVA_HAVE_LCMS2
  cmsPipeline* reference;
#endif
};

void Measure(const Case& c, const Inputs& inputs, const char* input_kind) {
  std::printf("%s, %s\n", c.name, input_kind);
  std::vector<Fixed> out(kInputs * 4);
  auto run_ours = [&](bool cached) {
    for (int pass = 0; pass < kPasses; ++pass) {
      for (int i = 0; i < kInputs; ++i) {
        Fixed values[kIccMaxChannels];
        for (int j = 0; j < 4; ++j) values[j] = inputs.values[static_cast<size_t>(i * 4 + j)];
        if (cached) {
          RunStages(*c.transform, values);
        } else {
          for (const IccStage* s = c.transform->head.Get(); s != nullptr; s = s->next.Get()) s->Apply(values);
        }
        for (int o = 0; o < 3; ++o) out[static_cast<size_t>(i * 4 + o)] = values[o];
      }
      bench::KeepAlive(out[0]);
    }
  };
  const double vectors = static_cast<double>(kInputs) * kPasses;
  const double direct = bench::BestSeconds(kRepeats, [&] { run_ours(false); });
  const double cached = bench::BestSeconds(kRepeats, [&] { run_ours(true); });
  bench::PrintRate("  ours, stages in order", vectors, direct);
  bench::PrintRate("  ours, through the result cache", vectors, cached);
#if SCRYVA_HAVE_LCMS2
  std::vector<uint16_t> reference_out(kInputs * 4);
  const double reference = bench::BestSeconds(kRepeats, [&] {
    for (int pass = 0; pass < kPasses; ++pass) {
      for (int i = 0; i < kInputs; ++i) {
        cmsPipelineEval16(&inputs.words[static_cast<size_t>(i * 4)], &reference_out[static_cast<size_t>(i * 4)],
                          c.reference);
      }
      bench::KeepAlive(reference_out[0]);
    }
  });
  bench::PrintRate("  reference, 16-bit pipeline", vectors, reference);
  bench::PrintRatio("  ratio ours / reference (direct)", 1 / direct, 1 / reference);
  bench::PrintRatio("  ratio ours / reference (result cache)", 1 / cached, 1 / reference);
  double worst = 0;
  for (int i = 0; i < kInputs; ++i) {
    for (int o = 0; o < 3; ++o) {
      const double ours = out[static_cast<size_t>(i * 4 + o)] / 65536.0;
      const double theirs = reference_out[static_cast<size_t>(i * 4 + o)] / 65535.0;
      worst = std::fmax(worst, std::fabs(ours - theirs));
    }
  }
  std::printf("  %-42s %14.5f\n", "largest difference (of 1.0)", worst);
#endif
}

}  // namespace

int main() {
  platform::SystemServices services;
  auto ctx_owner = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_owner;
  auto error = TryRun(ctx, [&] {
    const std::vector<uint16_t> rgb_grid = Grid(3, 3);
    const std::vector<uint16_t> cmyk_grid = Grid(4, 3);
    auto table = [&](const std::vector<uint16_t>& words) {
      SharedTableHandle handle = MakeCounted<IccSampleTable>(ctx, ctx, words.size());
      for (size_t i = 0; i < words.size(); ++i) handle->MutableSamples()[i] = IccSampleTable::Widen16(words[i]);
      return handle;
    };
    const int32_t grid[4] = {17, 17, 17, 17};

    IccTransform rgb(ctx, kIccRgb, kIccRgb, 3, 3);
    AppendStage(rgb, MakeClutStage(ctx, table(rgb_grid), 3, 3, grid, kIccRgb, kIccRgb));
    IccTransform cmyk(ctx, kIccCmyk, kIccLab, 4, 3);
    AppendStage(cmyk, MakeCounted<ClutStage>(ctx, ctx, table(cmyk_grid), 4, 3, grid, ClutKernel::kMultilinear4));

    // sRGB: the type-3 parametric curve on each channel, then the D50 colorant matrix.
    IccTransform srgb(ctx, kIccRgb, kIccXyz, 3, 3);
    const double params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    IccCurve curve(IccCurveKind::kParametric3);
    curve.g = static_cast<Fixed>(std::lround(params[0] * 65536));
    curve.a = static_cast<Fixed>(std::lround(params[1] * 65536));
    curve.b = static_cast<Fixed>(std::lround(params[2] * 65536));
    curve.c = static_cast<Fixed>(std::lround(params[3] * 65536));
    curve.d = static_cast<Fixed>(std::lround(params[4] * 65536));
    for (int channel = 0; channel < 3; ++channel) AppendCurveStage(srgb, true, curve, channel);
    const double colorants[9] = {0.4361, 0.3851, 0.1431, 0.2225, 0.7169, 0.0606, 0.0139, 0.0971, 0.7141};
    ColorMatrix matrix;
    for (int r = 0; r < 3; ++r) {
      for (int col = 0; col < 3; ++col) matrix.m[r][col] = static_cast<Fixed>(std::lround(colorants[r * 3 + col] * 65536));
    }
    AppendStage(srgb, MakeCounted<MatrixStage>(ctx, ctx, matrix));
    for (IccTransform* transform : {&rgb, &cmyk, &srgb}) {
      OptimizeStageChain(*transform);
      transform->MakeResultCache();
    }

#if SCRYVA_HAVE_LCMS2
    cmsContext lcms = cmsCreateContext(nullptr, nullptr);
    cmsPipeline* rgb_reference = cmsPipelineAlloc(lcms, 3, 3);
    cmsPipelineInsertStage(rgb_reference, cmsAT_END, cmsStageAllocCLut16bit(lcms, 17, 3, 3, rgb_grid.data()));
    cmsPipeline* cmyk_reference = cmsPipelineAlloc(lcms, 4, 3);
    cmsPipelineInsertStage(cmyk_reference, cmsAT_END, cmsStageAllocCLut16bit(lcms, 17, 4, 3, cmyk_grid.data()));
    cmsPipeline* srgb_reference = cmsPipelineAlloc(lcms, 3, 3);
    cmsToneCurve* tone = cmsBuildParametricToneCurve(lcms, 4, params);
    cmsToneCurve* tones[3] = {tone, tone, tone};
    cmsPipelineInsertStage(srgb_reference, cmsAT_END, cmsStageAllocToneCurves(lcms, 3, tones));
    cmsPipelineInsertStage(srgb_reference, cmsAT_END, cmsStageAllocMatrix(lcms, 3, 3, colorants, nullptr));
    const Case cases[] = {{"17-point RGB grid, tetrahedral", 3, &rgb, rgb_reference},
                          {"17-point CMYK-to-Lab grid, 4-D", 4, &cmyk, cmyk_reference},
                          {"sRGB curves and matrix", 3, &srgb, srgb_reference}};
#else
    const Case cases[] = {{"17-point RGB grid, tetrahedral", 3, &rgb},
                          {"17-point CMYK-to-Lab grid, 4-D", 4, &cmyk},
                          {"sRGB curves and matrix", 3, &srgb}};
#endif
    const Inputs distinct = MakeInputs(false);
    const Inputs repeated = MakeInputs(true);
    std::printf("vectors per second\n");
    for (const Case& c : cases) {
      Measure(c, distinct, "4096 distinct inputs");
      Measure(c, repeated, "16 colours repeated");
    }
#if SCRYVA_HAVE_LCMS2
    cmsPipelineFree(rgb_reference);
    cmsPipelineFree(cmyk_reference);
    cmsPipelineFree(srgb_reference);
    cmsFreeToneCurve(tone);
    cmsDeleteContext(lcms);
#endif
  });
  if (error) {
    std::fprintf(stderr, "error: %s %d\n", error->domain, error->code);
    return 1;
  }
  return 0;
}
