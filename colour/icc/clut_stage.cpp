#include "colour/icc/clut_stage.h"

#include <algorithm>
#include <utility>

#include "colour/icc/clut_multilinear4.h"
#include "colour/icc/icc_signature.h"
#include "raster/cpu_features.h"
#include "runtime/engine_error.h"
#include "runtime/wrapping_int.h"

namespace scryva {

ClutKernel ChooseClutKernel(int32_t inputs, uint32_t source_space, uint32_t destination_space) {
  // Every transform from CMYK reads a four-input table the same way, whatever it goes to, so
  // that the black point estimated through Lab is that of the colours rendered to RGB.
  if (source_space == kIccCmyk && inputs == 4) {
    return ClutKernel::kMultilinear4;
  }
  if (source_space == kIccRgb && destination_space == kIccRgb && inputs == 3) {
    return ClutKernel::kTetrahedral;
  }
  return ClutKernel::kSimplex;
}

ClutStage::ClutStage(EngineContext& ctx, SharedTableHandle table, int32_t inputs,
                     int32_t outputs, const int32_t* grid_points, ClutKernel kernel)
    : IccStage(ctx), table_(std::move(table)), inputs_(inputs), outputs_(outputs), kernel_(kernel) {
  if (inputs < 1 || inputs > kIccMaxChannels || outputs < 1 || outputs > kIccMaxChannels) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  if ((kernel == ClutKernel::kMultilinear4 && inputs != 4) ||
      (kernel == ClutKernel::kTetrahedral && inputs != 3)) {
    kernel_ = ClutKernel::kSimplex;
  }
  uint64_t needed = static_cast<uint64_t>(outputs);
  for (int32_t j = inputs - 1; j >= 0; --j) {
    if (grid_points[j] < 2) ThrowRuntimeError(ctx, kMalformed);
    grid_[j] = grid_points[j];
    stride_[j] = static_cast<uint32_t>(needed);
    needed *= static_cast<uint64_t>(grid_points[j]);
    if (needed > IccSampleTable::kMaxSamples) ThrowRuntimeError(ctx, kMalformed);
  }
  const IntArray& samples = table_->Samples();
  if (samples.Size() < needed) ThrowRuntimeError(ctx, kMalformed);
  samples_ = samples.Data();
  if (kernel_ == ClutKernel::kMultilinear4) {
    wide_ = Multilinear4HasAvx2Form() && CpuHasAvx2();
    for (uint32_t c = 0; c < 16; ++c) {
      corner_offset_[c] = ((c & 8) ? stride_[0] : 0) + ((c & 4) ? stride_[1] : 0) +
                          ((c & 2) ? stride_[2] : 0) + ((c & 1) ? stride_[3] : 0);
    }
  }
}

bool ClutStage::IsIdentity() const {
  if (inputs_ != 3 || outputs_ != 3) return false;
  for (int32_t j = 0; j < 3; ++j) {
    if (grid_[j] != 2) return false;
  }
  for (uint32_t corner = 0; corner < 8; ++corner) {
    const Fixed* entry = samples_ + corner * 3;
    for (int32_t o = 0; o < 3; ++o) {
      const Fixed own = (corner >> (2 - o)) & 1 ? kFixedOne : 0;
      if (entry[o] != own) return false;
    }
  }
  return true;
}

void ClutStage::Locate(int32_t j, Fixed value, uint32_t& base, Fixed& fraction) const {
  const int64_t x = int64_t{value} * (grid_[j] - 1);
  const int64_t cell = std::clamp<int64_t>(x >> 16, 0, grid_[j] - 2);
  // Far outside [0, 1.0] the fraction saturates; the result is meaningless but defined.
  fraction = static_cast<Fixed>(std::clamp<int64_t>(x - cell * kFixedOne, kFixedMin, kFixedMax));
  base = static_cast<uint32_t>(cell) * stride_[j];
}

void ClutStage::Apply(Fixed* values) const {
  uint32_t base[kIccMaxChannels];
  Fixed fraction[kIccMaxChannels];
  for (int32_t j = 0; j < inputs_; ++j) Locate(j, values[j], base[j], fraction[j]);
  ApplyLocated(base, fraction, values);
}

void ClutStage::ApplyLocated(const uint32_t* base, const Fixed* fraction, Fixed* values) const {
  Fixed out[kIccMaxChannels];
  switch (kernel_) {
    case ClutKernel::kMultilinear4:
      ApplyMultilinear4(base, fraction, out);
      break;
    case ClutKernel::kTetrahedral:
      ApplyTetrahedral(base, fraction, out);
      break;
    case ClutKernel::kSimplex:
      ApplySimplex(base, fraction, out);
      break;
  }
  for (int32_t o = 0; o < outputs_; ++o) values[o] = out[o];
}

void ClutStage::ApplyMultilinear4(const uint32_t* base, const Fixed* fraction, Fixed* out) const {
  const Fixed* origin = samples_ + (base[0] + base[1] + base[2] + base[3]);
  if (wide_) {
    Multilinear4Avx2(origin, corner_offset_, fraction, outputs_, out);
  } else {
    Multilinear4Plain(origin, corner_offset_, fraction, outputs_, out);
  }
}

namespace {

// The input indices ordered by falling fraction, ties keeping the lower index first.
void OrderByFraction(const Fixed* fraction, int32_t count, int32_t* axis) {
  for (int32_t j = 0; j < count; ++j) {
    int32_t k = j;
    while (k > 0 && fraction[axis[k - 1]] < fraction[j]) {
      axis[k] = axis[k - 1];
      --k;
    }
    axis[k] = j;
  }
}

}  // namespace

void ClutStage::ApplyTetrahedral(const uint32_t* base, const Fixed* fraction, Fixed* out) const {
  int32_t axis[3];
  OrderByFraction(fraction, 3, axis);
  const uint32_t origin = base[0] + base[1] + base[2];
  const uint32_t c1 = origin + stride_[axis[0]];
  const uint32_t c2 = c1 + stride_[axis[1]];
  const uint32_t c3 = c2 + stride_[axis[2]];
  const Fixed f1 = fraction[axis[0]], f2 = fraction[axis[1]], f3 = fraction[axis[2]];
  const Fixed w0 = WrapSub32(kFixedOne, f1), w1 = WrapSub32(f1, f2), w2 = WrapSub32(f2, f3);
  for (int32_t o = 0; o < outputs_; ++o) {
    const Fixed* entry = samples_ + o;
    const int64_t sum = int64_t{FixedMul(entry[origin], w0)} + FixedMul(entry[c1], w1) +
                        FixedMul(entry[c2], w2) + FixedMul(entry[c3], f3);
    out[o] = static_cast<Fixed>(static_cast<uint32_t>(sum));
  }
}

void ClutStage::ApplySimplex(const uint32_t* base, const Fixed* fraction, Fixed* out) const {
  int32_t axis[kIccMaxChannels];
  OrderByFraction(fraction, inputs_, axis);
  uint32_t vertex = 0;
  for (int32_t j = 0; j < inputs_; ++j) vertex += base[j];
  for (int32_t o = 0; o < outputs_; ++o) out[o] = samples_[vertex + static_cast<uint32_t>(o)];
  // Walking the axes by falling fraction visits, for each input, the vertex before it and
  // the one a step further along it.
  for (int32_t step = 0; step < inputs_; ++step) {
    const int32_t j = axis[step];
    const uint32_t after = vertex + stride_[j];
    for (int32_t o = 0; o < outputs_; ++o) {
      const uint32_t k = static_cast<uint32_t>(o);
      out[o] = WrapAdd32(out[o], FixedMul(WrapSub32(samples_[after + k], samples_[vertex + k]),
                                          fraction[j]));
    }
    vertex = after;
  }
}

size_t ClutStage::OwnMemorySize() const { return sizeof(*this) + table_->MemorySize(); }

IccStageHandle MakeClutStage(EngineContext& ctx, const SharedTableHandle& table, int32_t inputs,
                             int32_t outputs, const int32_t* grid_points, uint32_t source_space,
                             uint32_t destination_space) {
  return MakeCounted<ClutStage>(ctx, ctx, table, inputs, outputs, grid_points,
                                ChooseClutKernel(inputs, source_space, destination_space));
}

}  // namespace scryva
