#pragma once
// Checks of parsed profiles: every table loaded, the stages of a lookup tag, and (when the
// reference colour engine is installed) agreement with what it reads from the same bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "colour/icc/clut_stage.h"
#include "colour/icc/curve_stages.h"
#include "colour/icc/icc_profile.h"
#include "colour/icc/icc_signature.h"
#include "colour/icc/icc_transform.h"
#include "tests/support/engine_scope.h"

#if SCRYVA_HAVE_LCMS2
#include <lcms2.h>
#endif

namespace scryva::testing {

// What the comparisons found, over many profiles.
struct ReferenceStats {
  int tables_compared = 0;
  double worst_table = 0;
};

// Loads every table of every lookup tag and makes a stage of every grid: what a transform
// build would do with them.
inline void LoadEveryTable(EngineContext& ctx, IccProfileColorSpace& profile) {
  for (const IccLutTagHandle& lut : profile.luts) {
    if (!lut) continue;
    if (lut->IsLegacy()) {
      auto& legacy = static_cast<IccLutTransform&>(*lut);
      for (SharedTableHandle& table : legacy.input_tables) table->Samples();
      for (SharedTableHandle& table : legacy.output_tables) table->Samples();
      const int32_t grid[4] = {legacy.grid_points, legacy.grid_points, legacy.grid_points, legacy.grid_points};
      MakeClutStage(ctx, legacy.clut, lut->inputs, lut->outputs, grid, profile.color_space, profile.pcs);
    } else {
      auto& ab = static_cast<IccLutAB&>(*lut);
      if (ab.clut) MakeClutStage(ctx, ab.clut, lut->inputs, lut->outputs, ab.grid_points.Data(), profile.color_space, profile.pcs);
    }
  }
}

// The stages of one lookup tag, in the order the tag applies its parts: legacy tables run
// their matrix (3 inputs), input tables, grid and output tables; A-to-B elements their A
// curves, grid, M curves, matrix and B curves, B-to-A elements the reverse.
inline IccTransformHandle TagChain(EngineContext& ctx, const IccProfileColorSpace& profile, const IccLutTag& tag) {
  IccTransformHandle chain =
      MakeCounted<IccTransform>(ctx, ctx, profile.color_space, profile.pcs, tag.inputs, tag.outputs);
  auto curves = [&](const HeapVector<IccCurveHandle>& set) {
    for (size_t i = 0; i < set.Size(); ++i) AppendCurveStage(*chain, true, *set[i], static_cast<int32_t>(i));
  };
  auto grid = [&](const SharedTableHandle& table, const int32_t* points) {
    // The simplex kernel, which is the tetrahedral one in three dimensions.
    AppendStage(*chain, MakeCounted<ClutStage>(ctx, ctx, table, tag.inputs, tag.outputs, points, ClutKernel::kSimplex));
  };
  if (tag.IsLegacy()) {
    const auto& legacy = static_cast<const IccLutTransform&>(tag);
    if (tag.inputs == 3 && !legacy.matrix.IsIdentity()) {
      AppendStage(*chain, MakeCounted<MatrixStage>(ctx, ctx, legacy.matrix));
      // The tables take [0, 1.0]: what the matrix lifts past it is clipped.
      AppendStage(*chain, MakeCounted<ClampStage>(ctx, ctx, 3));
    }
    for (size_t i = 0; i < legacy.input_tables.Size(); ++i) {
      AppendStage(*chain, MakeCounted<SampledCurveStage>(ctx, ctx, legacy.input_tables[i], static_cast<int32_t>(i)));
    }
    const int32_t points[4] = {legacy.grid_points, legacy.grid_points, legacy.grid_points, legacy.grid_points};
    grid(legacy.clut, points);
    for (size_t o = 0; o < legacy.output_tables.Size(); ++o) {
      AppendStage(*chain, MakeCounted<SampledCurveStage>(ctx, ctx, legacy.output_tables[o], static_cast<int32_t>(o)));
    }
    return chain;
  }
  const auto& ab = static_cast<const IccLutAB&>(tag);
  auto matrix = [&] {
    if (!ab.matrix.IsIdentity()) AppendStage(*chain, MakeCounted<MatrixStage>(ctx, ctx, ab.matrix));
  };
  if (ab.IsAToB()) {
    curves(ab.a_curves);
    if (ab.clut) grid(ab.clut, ab.grid_points.Data());
    curves(ab.m_curves);
    matrix();
    curves(ab.b_curves);
  } else {
    curves(ab.b_curves);
    matrix();
    curves(ab.m_curves);
    if (ab.clut) grid(ab.clut, ab.grid_points.Data());
    curves(ab.a_curves);
  }
  return chain;
}

#if SCRYVA_HAVE_LCMS2
inline void ExpectXyz(const IccXyzHandle& ours, cmsHPROFILE reference, cmsTagSignature tag, const std::string& name) {
  const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(reference, tag));
  ASSERT_EQ(static_cast<bool>(ours), xyz != nullptr) << name;
  if (xyz == nullptr) return;
  // Within one 16.16 unit (the reference keeps the stored value as a double).
  EXPECT_NEAR(ours->x / 65536.0, xyz->X, 1.5 / 65536) << name;
  EXPECT_NEAR(ours->y / 65536.0, xyz->Y, 1.5 / 65536) << name;
  EXPECT_NEAR(ours->z / 65536.0, xyz->Z, 1.5 / 65536) << name;
}

inline void ExpectCurve(EngineContext& ctx, const IccCurveHandle& ours, cmsHPROFILE reference, cmsTagSignature tag,
                 const std::string& name) {
  const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(reference, tag));
  ASSERT_EQ(static_cast<bool>(ours), curve != nullptr) << name;
  if (curve == nullptr) return;
  const IccStageHandle stage = MakeCurveStage(ctx, true, *ours, 0);
  double worst = 0;
  for (int k = 0; k <= 1000; ++k) {
    Fixed values[4] = {static_cast<Fixed>(k * 65536 / 1000), 0, 0, 0};
    stage->Apply(values);
    const double expected = cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(k / 1000.0));
    worst = std::max(worst, std::fabs(values[0] / 65536.0 - expected));
  }
  EXPECT_LE(worst, 1e-3) << name;
}

// The largest difference between the tag's stages and the reference's pipeline for the same
// tag, over random inputs in [0, 1].
inline double TagDifference(EngineContext& ctx, const IccProfileColorSpace& profile, const IccLutTag& tag,
                     cmsHPROFILE reference, cmsTagSignature signature) {
  auto* pipeline = static_cast<cmsPipeline*>(cmsReadTag(reference, signature));
  EXPECT_NE(pipeline, nullptr);
  if (pipeline == nullptr) return 0;
  const IccTransformHandle chain = TagChain(ctx, profile, tag);
  std::mt19937 random(5);
  std::uniform_int_distribution<int> sample(0, 65535);
  double worst = 0;
  for (int trial = 0; trial < 300; ++trial) {
    Fixed values[4] = {};
    cmsFloat32Number in[4] = {};
    cmsFloat32Number out[4] = {};
    for (int j = 0; j < tag.inputs; ++j) {
      const int v = trial == 0 ? 65535 : sample(random);
      values[j] = IccSampleTable::Widen16(static_cast<uint32_t>(v));
      in[j] = static_cast<cmsFloat32Number>(v / 65535.0);
    }
    RunStages(*chain, values);
    cmsPipelineEvalFloat(in, out, pipeline);
    for (int o = 0; o < tag.outputs; ++o) worst = std::max(worst, std::fabs(values[o] / 65536.0 - out[o]));
  }
  return worst;
}

// The header, the white point, the colorants, every tone curve and every lookup table of up
// to three inputs of a parsed profile agree with the reference's reading of the same bytes.
inline void CompareWithReference(EngineContext& ctx, IccProfileColorSpace& profile,
                                 const std::vector<uint8_t>& data, const std::string& name,
                                 ReferenceStats& stats) {
  cmsHPROFILE reference = cmsOpenProfileFromMem(data.data(), static_cast<cmsUInt32Number>(data.size()));
  ASSERT_NE(reference, nullptr) << name;
  EXPECT_EQ(profile.device_class, static_cast<uint32_t>(cmsGetDeviceClass(reference))) << name;
  EXPECT_EQ(profile.color_space, static_cast<uint32_t>(cmsGetColorSpace(reference))) << name;
  EXPECT_EQ(profile.pcs, static_cast<uint32_t>(cmsGetPCS(reference))) << name;
  EXPECT_EQ(profile.version >> 24, cmsGetEncodedICCversion(reference) >> 24) << name;
  ExpectXyz(profile.media_white, reference, cmsSigMediaWhitePointTag, name);
  ExpectXyz(profile.colorants[0], reference, cmsSigRedColorantTag, name);
  ExpectXyz(profile.colorants[1], reference, cmsSigGreenColorantTag, name);
  ExpectXyz(profile.colorants[2], reference, cmsSigBlueColorantTag, name);
  RunInEngine(ctx, [&] {
    ExpectCurve(ctx, profile.curves[kIccRedTrc], reference, cmsSigRedTRCTag, name);
    ExpectCurve(ctx, profile.curves[kIccGreenTrc], reference, cmsSigGreenTRCTag, name);
    ExpectCurve(ctx, profile.curves[kIccBlueTrc], reference, cmsSigBlueTRCTag, name);
    ExpectCurve(ctx, profile.curves[kIccGrayTrc], reference, cmsSigGrayTRCTag, name);
    // Tables of up to three inputs, where both interpolate the same way (tetrahedrally);
    // in four dimensions the two kernels differ by design.
    static constexpr cmsTagSignature kLutTags[kIccLutSlotCount] = {
        cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag};
    for (int32_t slot = 0; slot < kIccLutSlotCount; ++slot) {
      const IccLutTagHandle& lut = profile.luts[slot];
      if (!lut || lut->inputs > 3) continue;
      const double worst = TagDifference(ctx, profile, *lut, reference, kLutTags[slot]);
      stats.worst_table = std::max(stats.worst_table, worst);
      ++stats.tables_compared;
      EXPECT_LE(worst, 2e-4) << name << " slot " << slot;
    }
  });
  cmsCloseProfile(reference);
}
#endif

}  // namespace scryva::testing
