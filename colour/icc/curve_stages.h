#pragma once
// Tone-curve stages: gamma, the parametric functions and sampled tables, forward and
// inverted. Each works on one channel of the value vector; the others pass unchanged.

#include <cstdint>

#include "colour/icc/icc_curve.h"
#include "colour/icc/icc_sample_table.h"
#include "colour/icc/icc_stage.h"

namespace scryva {

// v^g. A negative v counts as 0: a power of a negative base means nothing here.
class GammaStage final : public IccStage {
 public:
  GammaStage(EngineContext& ctx, Fixed g, int32_t channel)
      : IccStage(ctx), g_(g), channel_(channel) {}
  bool IsIdentity() const override { return g_ == kFixedOne; }
  void Apply(Fixed* values) const override;
  Kind StageKind() const override { return kCurve; }
  int32_t CurveChannel() const override { return channel_; }

 protected:
  size_t OwnMemorySize() const override { return sizeof(*this); }

 private:
  Fixed g_;
  int32_t channel_;
};

// The parametric function types 1 to 4, forward, or their inverse for the direction from
// the connection space to the device. The power's base is limited to 0 from below.
class ParametricCurveStage final : public IccStage {
 public:
  // Forward: runtime code 2 for types 1 and 2 with a = 0. Inverted: runtime code 2 for
  // g <= 0, a <= 0 or c < 0.
  ParametricCurveStage(EngineContext& ctx, const IccCurve& curve, int32_t channel, bool inverted);
  bool IsIdentity() const override;
  void Apply(Fixed* values) const override;
  Kind StageKind() const override { return kCurve; }
  int32_t CurveChannel() const override { return channel_; }

 protected:
  size_t OwnMemorySize() const override { return sizeof(*this); }

 private:
  Fixed Forward(Fixed v) const;
  Fixed Inverse(Fixed y) const;

  int32_t type_;
  int32_t channel_;
  bool inverted_;
  Fixed g_, a_, b_, c_, d_, e_, f_;
  Fixed threshold_ = 0;  // -b/a for types 1 and 2; the inverse's linear limit for 3 and 4
  Fixed g_inverse_ = 0;
  Fixed c_inverse_ = 0;
  Fixed f_inverse_ = 0;
};

// Linear interpolation in a table of n samples spread over [0, 1.0]; inputs outside
// extrapolate along the first or last segment. The table is loaded when the stage is made.
class SampledCurveStage final : public IccStage {
 public:
  SampledCurveStage(EngineContext& ctx, SharedTableHandle table, int32_t channel);
  bool IsIdentity() const override;
  void Apply(Fixed* values) const override;
  Kind StageKind() const override { return kCurve; }
  int32_t CurveChannel() const override { return channel_; }

 protected:
  // The table is charged in full, shared or not.
  size_t OwnMemorySize() const override;

 private:
  SharedTableHandle table_;
  const Fixed* samples_;
  uint32_t count_;
  int32_t channel_;
};

// A table whose forward interpolation undoes that of `table`: the table made monotonic
// (reversed first when it falls), then inverted sample by sample.
SharedTableHandle InvertSampleTable(EngineContext& ctx, IccSampleTable& table);

// The stage for one curve on one channel: identity, gamma (1/g inverted: g <= 0 is runtime
// code 2), parametric, or sampled (inverted: over an inverted copy of its table).
IccStageHandle MakeCurveStage(EngineContext& ctx, bool forward, const IccCurve& curve,
                              int32_t channel);

}  // namespace scryva
