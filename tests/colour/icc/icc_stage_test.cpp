#include "colour/icc/icc_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "colour/icc/clut_stage.h"
#include "colour/icc/curve_stages.h"
#include "colour/icc/icc_signature.h"
#include "colour/icc/icc_transform.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

Fixed ToFixed(double v) { return static_cast<Fixed>(std::lround(v * 65536)); }
double ToDouble(Fixed v) { return v / 65536.0; }

const Fixed kD50[3] = {63190, 65536, 54061};
const Fixed kD65[3] = {62289, 65536, 71372};

// A grid of `outputs` x grid^inputs 16.16 samples holding f at the grid coordinates, the
// first input varying slowest.
SharedTableHandle MakeGrid(EngineContext& ctx, int inputs, int outputs, int grid,
                           const std::function<double(const double*, int)>& f) {
  size_t points = 1;
  for (int j = 0; j < inputs; ++j) points *= static_cast<size_t>(grid);
  SharedTableHandle table = MakeCounted<IccSampleTable>(ctx, ctx, points * static_cast<size_t>(outputs));
  IntArray& samples = table->MutableSamples();
  for (size_t index = 0; index < points; ++index) {
    double in[4] = {};
    size_t rest = index;
    for (int j = inputs - 1; j >= 0; --j) {
      in[j] = static_cast<double>(rest % static_cast<size_t>(grid)) / (grid - 1);
      rest /= static_cast<size_t>(grid);
    }
    for (int o = 0; o < outputs; ++o) samples[index * static_cast<size_t>(outputs) + static_cast<size_t>(o)] = ToFixed(f(in, o));
  }
  return table;
}

IccCurveHandle SampledCurve(EngineContext& ctx, const std::vector<Fixed>& values) {
  IccCurveHandle curve = MakeCounted<IccCurve>(ctx, IccCurveKind::kSampled);
  curve->samples = MakeCounted<IccSampleTable>(ctx, ctx, values.size());
  for (size_t i = 0; i < values.size(); ++i) curve->samples->MutableSamples()[i] = values[i];
  return curve;
}

int ChainLength(const IccStageHandle& head) {
  int n = 0;
  for (const IccStage* s = head.Get(); s != nullptr; s = s->next.Get()) ++n;
  return n;
}

TEST(LabStageTest, ConvertsAtTheD50White) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    const LabToXyzStage to_xyz(ctx, kD50);
    Fixed lab_white[4] = {kFixedOne, 128 * 257, 128 * 257, 0};
    to_xyz.Apply(lab_white);
    EXPECT_NEAR(ToDouble(lab_white[0]), 0.9642, 2e-3);
    EXPECT_NEAR(ToDouble(lab_white[1]), 1.0, 2e-3);
    EXPECT_NEAR(ToDouble(lab_white[2]), 0.8249, 2e-3);

    const XyzToLabStage to_lab(ctx, kD50);
    Fixed black[4] = {0, 0, 0, 0};
    to_lab.Apply(black);
    EXPECT_EQ(black[0], 0);
    EXPECT_EQ(black[1], 128 * kFixedOne / 255);
    EXPECT_EQ(black[2], 128 * kFixedOne / 255);

    // A saturated red and back, within a unit of the encoded scale.
    Fixed lab[4] = {ToFixed(0.53), ToFixed((80 + 128) / 255.0), ToFixed((67 + 128) / 255.0), 0};
    Fixed round_trip[4] = {lab[0], lab[1], lab[2], 0};
    to_xyz.Apply(round_trip);
    to_lab.Apply(round_trip);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(round_trip[i], lab[i], 200) << i;
  });
}

TEST(LabStageTest, RefusesWhitesOutsideTheOpenRange) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (const Fixed bad : {0, -1, 2 * kFixedOne}) {
    const Fixed white[3] = {kD50[0], bad, kD50[2]};
    EXPECT_RUNTIME_ERROR(ctx, (LabToXyzStage(ctx, white)), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx, (XyzToLabStage(ctx, white)), kMalformed);
  }
}

TEST(CurveStageTest, ParametricBranchesAndLimits) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    IccCurve srgb(IccCurveKind::kParametric3);
    srgb.g = ToFixed(2.4);
    srgb.a = ToFixed(1 / 1.055);
    srgb.b = ToFixed(0.055 / 1.055);
    srgb.c = ToFixed(1 / 12.92);
    srgb.d = ToFixed(0.04045);
    const ParametricCurveStage stage(ctx, srgb, 1, false);
    Fixed low[4] = {7, ToFixed(0.04), 9, 9};
    stage.Apply(low);
    EXPECT_EQ(low[1], FixedMul(srgb.c, ToFixed(0.04)));  // linear below d, unclamped
    EXPECT_EQ(low[0], 7);                                  // other channels untouched
    Fixed high[4] = {0, ToFixed(0.5), 0, 0};
    stage.Apply(high);
    EXPECT_NEAR(ToDouble(high[1]), std::pow((0.5 + 0.055) / 1.055, 2.4), 2e-4);
    EXPECT_FALSE(stage.IsIdentity());

    // A negative base (a < 0) gives 0 instead of an integer power of it.
    IccCurve falling(IccCurveKind::kParametric3);
    falling.g = ToFixed(2.4);
    falling.a = -kFixedOne;
    falling.c = kFixedOne;
    const ParametricCurveStage negative(ctx, falling, 0, false);
    Fixed v[4] = {kFixedHalf, 0, 0, 0};
    negative.Apply(v);
    EXPECT_EQ(v[0], 0);

    IccCurve identity(IccCurveKind::kParametric4);
    identity.g = identity.a = identity.c = kFixedOne;
    EXPECT_TRUE(ParametricCurveStage(ctx, identity, 0, false).IsIdentity());
  });
  IccCurve flat(IccCurveKind::kParametric1);
  flat.g = kFixedOne;
  EXPECT_RUNTIME_ERROR(ctx, (ParametricCurveStage(ctx, flat, 0, false)), kMalformed);
  IccCurve zero_gamma(IccCurveKind::kGamma);
  EXPECT_RUNTIME_ERROR(ctx, MakeCurveStage(ctx, false, zero_gamma, 0), kMalformed);
}

TEST(CurveStageTest, InvertedCurvesUndoTheForwardOnes) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    std::vector<Fixed> srgb_table(1024);
    for (size_t i = 0; i < 1024; ++i) {
      const double x = i / 1023.0;
      const double y = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
      srgb_table[i] = IccSampleTable::Widen16(static_cast<uint32_t>(std::lround(y * 65535)));
    }
    const IccCurveHandle sampled = SampledCurve(ctx, srgb_table);
    IccCurve para(IccCurveKind::kParametric4);
    para.g = ToFixed(2.2);
    para.a = ToFixed(0.9);
    para.b = ToFixed(0.1);
    para.c = ToFixed(0.2);
    para.d = ToFixed(0.1);
    // Continuous at d, as an invertible curve must be.
    para.f = ToFixed(std::pow(0.19, 2.2) - 0.02);
    IccCurve gamma(IccCurveKind::kGamma);
    gamma.g = ToFixed(1.8);
    IccCurve type1(IccCurveKind::kParametric1);
    type1.g = ToFixed(2.2);
    type1.a = ToFixed(0.95);
    type1.b = ToFixed(0.05);
    IccCurve type2(IccCurveKind::kParametric2);
    type2.g = type1.g;
    type2.a = type1.a;
    type2.b = type1.b;
    type2.c = ToFixed(0.02);  // the top clamps to 1.0 from about 0.99 on
    IccCurve type3(IccCurveKind::kParametric3);
    type3.g = ToFixed(2.4);
    type3.a = ToFixed(1 / 1.055);
    type3.b = ToFixed(0.055 / 1.055);
    type3.c = ToFixed(1 / 12.92);
    type3.d = ToFixed(0.04045);
    struct Case {
      const IccCurve* curve;
      double tolerance;  // of [0, 1]
      int last;          // of the 200 steps: beyond, the forward curve clamps
    };
    for (const Case c : {Case{sampled.Get(), 1 / 1023.0, 200}, Case{&para, 2e-3, 200}, Case{&gamma, 2e-3, 200},
                         Case{&type1, 2e-3, 200}, Case{&type2, 2e-3, 196}, Case{&type3, 2e-3, 200}}) {
      const IccStageHandle forward = MakeCurveStage(ctx, true, *c.curve, 0);
      const IccStageHandle inverse = MakeCurveStage(ctx, false, *c.curve, 0);
      for (int k = 0; k <= c.last; ++k) {
        const Fixed v = ToFixed(k / 200.0);
        Fixed values[4] = {v, 0, 0, 0};
        forward->Apply(values);
        inverse->Apply(values);
        EXPECT_NEAR(ToDouble(values[0]), k / 200.0, c.tolerance) << static_cast<int>(c.curve->kind) << " at " << k;
      }
    }
  });
}

TEST(CurveStageTest, SampledIdentityIsRecognised) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    std::vector<Fixed> ramp(256);
    for (int i = 0; i < 256; ++i) ramp[static_cast<size_t>(i)] = 257 * i;
    EXPECT_TRUE(MakeCurveStage(ctx, true, *SampledCurve(ctx, ramp), 0)->IsIdentity());
    ramp[100] += 1;
    EXPECT_FALSE(MakeCurveStage(ctx, true, *SampledCurve(ctx, ramp), 0)->IsIdentity());
    EXPECT_TRUE(MakeCurveStage(ctx, true, *SampledCurve(ctx, {0, kFixedOne}), 0)->IsIdentity());
    // Interpolation and extrapolation along the end segments.
    const IccStageHandle steps = MakeCurveStage(ctx, true, *SampledCurve(ctx, {0, 0x4000, kFixedOne}), 0);
    for (const auto& [in, out] : std::vector<std::pair<Fixed, Fixed>>{
             {0, 0}, {0x4000, 0x2000}, {kFixedOne, kFixedOne}, {-0x4000, -0x2000}, {0x14000, 0x16000}}) {
      Fixed values[4] = {in, 0, 0, 0};
      steps->Apply(values);
      EXPECT_EQ(values[0], out) << in;
    }
  });
}

struct KernelCase {
  int inputs;
  uint32_t source;
  uint32_t destination;
  ClutKernel kernel;
};

TEST(ClutStageTest, EveryKernelReproducesAnAffineGrid) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const KernelCase cases[] = {
      {3, kIccRgb, kIccRgb, ClutKernel::kTetrahedral},
      {4, kIccCmyk, kIccRgb, ClutKernel::kMultilinear4},
      {3, kIccLab, kIccRgb, ClutKernel::kSimplex},
      {4, kIccCmyk, kIccLab, ClutKernel::kMultilinear4},
      {2, kIccRgb, kIccRgb, ClutKernel::kSimplex},
      // The colour spaces ask for a kernel the table cannot take.
      {3, kIccCmyk, kIccRgb, ClutKernel::kSimplex},
      {4, kIccRgb, kIccRgb, ClutKernel::kSimplex},
  };
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const KernelCase& c : cases) {
    testing::RunInEngine(ctx, [&] {
      // Output o = 0.1 + sum of (o + j + 1) / 20 x input j: affine, and different per output.
      auto affine = [&](const double* in, int o) {
        double v = 0.1;
        for (int j = 0; j < c.inputs; ++j) v += (o + j + 1) / 20.0 * in[j];
        return v;
      };
      const int grid[4] = {5, 3, 4, 2};
      SharedTableHandle table = MakeCounted<IccSampleTable>(ctx, ctx, 0);
      // Grids of different sizes per input catch a wrong stride.
      size_t points = 1;
      for (int j = 0; j < c.inputs; ++j) points *= static_cast<size_t>(grid[j]);
      table->MutableSamples().Resize(points * 3);
      for (size_t index = 0; index < points; ++index) {
        double in[4] = {};
        size_t rest = index;
        for (int j = c.inputs - 1; j >= 0; --j) {
          in[j] = static_cast<double>(rest % static_cast<size_t>(grid[j])) / (grid[j] - 1);
          rest /= static_cast<size_t>(grid[j]);
        }
        for (int o = 0; o < 3; ++o) table->MutableSamples()[index * 3 + static_cast<size_t>(o)] = ToFixed(affine(in, o));
      }
      const IccStageHandle stage = MakeClutStage(ctx, table, c.inputs, 3, grid, c.source, c.destination);
      EXPECT_EQ(static_cast<const ClutStage&>(*stage).Kernel(), c.kernel);
      for (int trial = 0; trial < 200; ++trial) {
        double in[4];
        Fixed values[4];
        for (int j = 0; j < 4; ++j) {
          in[j] = trial == 0 ? 1.0 : unit(random);
          values[j] = ToFixed(in[j]);
        }
        stage->Apply(values);
        for (int o = 0; o < 3; ++o) {
          EXPECT_NEAR(ToDouble(values[o]), affine(in, o), 2e-4) << c.inputs << " inputs, trial " << trial;
        }
      }
    });
  }
}

TEST(ClutStageTest, OutputFollowsItsOwnInput) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    const int grid[3] = {5, 5, 5};
    const SharedTableHandle table = MakeGrid(ctx, 3, 3, 5, [](const double* in, int o) { return in[o]; });
    for (const uint32_t source : {kIccRgb, kIccLab}) {
      const IccStageHandle stage = MakeClutStage(ctx, table, 3, 3, grid, source, kIccRgb);
      Fixed values[4] = {ToFixed(0.1), ToFixed(0.5), ToFixed(0.85), 0};
      stage->Apply(values);
      EXPECT_NEAR(values[0], ToFixed(0.1), 2);
      EXPECT_NEAR(values[1], ToFixed(0.5), 2);
      EXPECT_NEAR(values[2], ToFixed(0.85), 2);
    }
  });
}

TEST(ClutStageTest, IdentityCornersAndShortTables) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    auto own = [](const double* in, int o) { return in[o]; };
    const int two[3] = {2, 2, 2};
    const int three[3] = {3, 3, 3};
    EXPECT_TRUE(MakeClutStage(ctx, MakeGrid(ctx, 3, 3, 2, own), 3, 3, two, kIccRgb, kIccRgb)->IsIdentity());
    EXPECT_FALSE(MakeClutStage(ctx, MakeGrid(ctx, 3, 3, 3, own), 3, 3, three, kIccRgb, kIccRgb)->IsIdentity());
  });
  // A table too short for its grid would be read past its end.
  const int three[3] = {3, 3, 3};
  const SharedTableHandle short_table = MakeCounted<IccSampleTable>(ctx, ctx, 80);
  EXPECT_RUNTIME_ERROR(ctx, MakeClutStage(ctx, short_table, 3, 3, three, kIccRgb, kIccRgb), kMalformed);
}

// Values far outside [0, 1.0] extrapolate with wrapping arithmetic, never signed overflow.
TEST(ClutStageTest, ExtremeInputsStayDefined) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    const int grid[4] = {9, 9, 9, 9};
    const SharedTableHandle table = MakeGrid(ctx, 4, 3, 9, [](const double* in, int o) { return in[o] * 30000 - 15000; });
    for (const uint32_t source : {kIccCmyk, kIccGray}) {
      const IccStageHandle stage = MakeClutStage(ctx, table, 4, 3, grid, source, kIccRgb);
      Fixed values[4] = {kFixedMax, kFixedMin, 0x40000000, -0x40000000};
      stage->Apply(values);
    }
  });
}

// The four-input kernel keeps the bytes of the plain nested interpolation (last input first,
// one output after another) for every output count, on tables far outside [0, 1.0] where the
// lerps wrap, and ApplyLocated over Locate's cells gives Apply's values.
TEST(ClutStageTest, MultilinearMatchesNestedLerpsAndLocatedCells) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    auto lerp = [](Fixed a, Fixed b, Fixed t) {
      return static_cast<Fixed>(static_cast<uint32_t>(a) +
                                static_cast<uint32_t>(FixedMul(static_cast<Fixed>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a)), t)));
    };
    std::mt19937 random(5);
    const int grid[4] = {3, 5, 2, 4};
    for (const int outputs : {1, 2, 3, 4}) {
      for (const Fixed spread : {kFixedOne, 0x7FFFFFFF}) {
        const size_t points = 3 * 5 * 2 * 4;
        SharedTableHandle table = MakeCounted<IccSampleTable>(ctx, ctx, points * static_cast<size_t>(outputs));
        IntArray& samples = table->MutableSamples();
        std::uniform_int_distribution<Fixed> sample(-spread, spread);
        for (size_t i = 0; i < samples.Size(); ++i) samples[i] = sample(random);
        const IccStageHandle stage = MakeClutStage(ctx, table, 4, outputs, grid, kIccCmyk, kIccLab);
        const ClutStage& clut = static_cast<const ClutStage&>(*stage);
        ASSERT_EQ(clut.Kernel(), ClutKernel::kMultilinear4);
        std::uniform_int_distribution<Fixed> unit(0, kFixedOne);
        std::uniform_int_distribution<Fixed> wide(-4 * kFixedOne, 4 * kFixedOne);
        for (int trial = 0; trial < 400; ++trial) {
          Fixed values[4];
          for (Fixed& v : values) v = trial % 4 == 3 ? wide(random) : unit(random);
          if (trial == 0) values[0] = values[1] = values[2] = values[3] = kFixedOne;
          uint32_t base[4];
          Fixed fraction[4];
          for (int j = 0; j < 4; ++j) clut.Locate(j, values[j], base[j], fraction[j]);
          Fixed expected[4] = {values[0], values[1], values[2], values[3]};
          const uint32_t stride[4] = {static_cast<uint32_t>(outputs * 5 * 2 * 4), static_cast<uint32_t>(outputs * 2 * 4),
                                      static_cast<uint32_t>(outputs * 4), static_cast<uint32_t>(outputs)};
          for (int o = 0; o < outputs; ++o) {
            Fixed corner[16];
            for (uint32_t c = 0; c < 16; ++c) {
              uint32_t at = base[0] + base[1] + base[2] + base[3] + static_cast<uint32_t>(o);
              for (int j = 0; j < 4; ++j) at += (c >> (3 - j)) & 1 ? stride[j] : 0;
              corner[c] = samples[at];
            }
            for (int level = 3, n = 16; level >= 0; --level, n /= 2) {
              for (int c = 0; c < n / 2; ++c) corner[c] = lerp(corner[2 * c], corner[2 * c + 1], fraction[level]);
            }
            expected[o] = corner[0];
          }
          Fixed located[4] = {values[0], values[1], values[2], values[3]};
          clut.ApplyLocated(base, fraction, located);
          stage->Apply(values);
          for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(values[k], expected[k]) << outputs << " outputs, trial " << trial;
            EXPECT_EQ(located[k], expected[k]) << outputs << " outputs, trial " << trial;
          }
        }
      }
    }
  });
}

TEST(OptimizerTest, RemovesAndMergesStages) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    auto identity = [&] { return IccStageHandle(MakeCounted<IdentityStage>(ctx, ctx)); };
    auto matrix = [&](Fixed k) { return IccStageHandle(MakeCounted<MatrixStage>(ctx, ctx, ColorMatrix::Diagonal(k, k, k))); };
    struct Case {
      const char* name;
      std::vector<IccStageHandle> stages;
      int remaining;
    };
    std::vector<Case> cases;
    cases.push_back({"identities around a matrix", {identity(), identity(), matrix(2 * kFixedOne), identity()}, 1});
    cases.push_back({"two matrices", {matrix(2 * kFixedOne), matrix(3 * kFixedOne)}, 1});
    cases.push_back({"overflowing product", {matrix(0x40000000), matrix(0x40000000)}, 2});
    cases.push_back({"product is identity", {matrix(2 * kFixedOne), matrix(kFixedHalf)}, 0});
    cases.push_back({"lab pair", {matrix(2 * kFixedOne), MakeCounted<LabToXyzStage>(ctx, ctx, kD50),
                                  MakeCounted<XyzToLabStage>(ctx, ctx, kD65), MakeCounted<ClampStage>(ctx, ctx, 3)}, 2});
    cases.push_back({"xyz pair first", {MakeCounted<XyzToLabStage>(ctx, ctx, kD65), MakeCounted<LabToXyzStage>(ctx, ctx, kD50)}, 0});
    cases.push_back({"only identities", {identity(), identity()}, 0});
    for (Case& c : cases) {
      IccTransform transform(ctx, kIccRgb, kIccRgb, 3, 3);
      for (const IccStageHandle& stage : c.stages) AppendStage(transform, stage);
      OptimizeStageChain(transform);
      EXPECT_EQ(ChainLength(transform.head), c.remaining) << c.name;
      if (c.remaining == 0) {
        EXPECT_FALSE(transform.tail) << c.name;
      } else {
        EXPECT_EQ(transform.tail->next.Get(), nullptr) << c.name;
      }
    }
    // The merged matrix is the product, and the stages it came from are left unchanged.
    IccTransform transform(ctx, kIccRgb, kIccRgb, 3, 3);
    const IccStageHandle first = matrix(2 * kFixedOne);
    AppendStage(transform, first);
    AppendStage(transform, matrix(3 * kFixedOne));
    OptimizeStageChain(transform);
    EXPECT_EQ(static_cast<const MatrixStage&>(*transform.head).Matrix().m[1][1], 6 * kFixedOne);
    EXPECT_EQ(static_cast<const MatrixStage&>(*first).Matrix().m[1][1], 2 * kFixedOne);
  });
}

TEST(ResultCacheTest, RepeatedInputsComeFromTheCache) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    IccTransform transform(ctx, kIccRgb, kIccRgb, 3, 3);
    AppendStage(transform, MakeCounted<MatrixStage>(ctx, ctx, ColorMatrix::Diagonal(kFixedHalf, kFixedHalf, kFixedHalf)));
    transform.MakeResultCache();
    const size_t with_cache = transform.MemorySize();
    Fixed first[4] = {0x1000, 0x2000, 0x3000, 0x1234};
    RunStages(transform, first);
    EXPECT_EQ(first[0], 0x800);
    // Mark the stored result: a second run that returns the mark came from the cache.
    const int32_t slot = transform.result_cache->current_slot;
    transform.result_cache->results[static_cast<size_t>(slot * 3)] = 77;
    Fixed again[4] = {0x1000, 0x2000, 0x3000, 0x5555};  // the fourth value is no input
    RunStages(transform, again);
    EXPECT_EQ(again[0], 77);
    Fixed other[4] = {0x1001, 0x2000, 0x3000, 0};
    RunStages(transform, other);
    EXPECT_EQ(other[0], 0x800);
    // A fresh slot never matches: its key starts with a value no input in [0, 1.0] has.
    IccTransform fresh(ctx, kIccRgb, kIccRgb, 3, 3);
    fresh.MakeResultCache();
    Fixed zero[4] = {0, 0, 0, 0};
    fresh.result_cache->results[static_cast<size_t>(TransformResultCache::SlotFor(zero, 3) * 3)] = 77;
    RunStages(fresh, zero);
    EXPECT_EQ(zero[0], 0);
    EXPECT_GT(with_cache, IccTransform(ctx, kIccRgb, kIccRgb, 3, 3).MemorySize());
  });
}

TEST(ResultCacheTest, HashSpreadsAndWraps) {
  // Inputs at the extremes wrap in the hash without overflow.
  std::vector<bool> used(256, false);
  int distinct = 0;
  for (int k = 0; k < 256; ++k) {
    const Fixed values[3] = {k * 257, kFixedOne - k * 257, kFixedMax - k};
    const int32_t slot = TransformResultCache::SlotFor(values, 3);
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, 256);
    if (!used[static_cast<size_t>(slot)]) ++distinct;
    used[static_cast<size_t>(slot)] = true;
  }
  EXPECT_GT(distinct, 100);
}

TEST(TransformTest, XyzScalingRefusesNonPositiveWhites) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  IccTransform transform(ctx, kIccXyz, kIccXyz, 3, 3);
  testing::RunInEngine(ctx, [&] {
    AppendXyzScaling(transform, kD65, kD50);
    Fixed values[4] = {kD65[0], kD65[1], kD65[2], 0};
    RunStages(transform, values);
    EXPECT_NEAR(values[0], kD50[0], 2);
    EXPECT_NEAR(values[2], kD50[2], 2);
  });
  const Fixed bad[3] = {kD50[0], 0, kD50[2]};
  EXPECT_RUNTIME_ERROR(ctx, AppendXyzScaling(transform, bad, kD50), kMalformed);
}

}  // namespace
}  // namespace scryva
