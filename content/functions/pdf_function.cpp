#include "content/functions/pdf_function.h"

#include <algorithm>

#include "pdf/objects/pdf_object.h"
#include "runtime/engine_error.h"
#include "runtime/size_checks.h"

namespace scryva {
namespace {

__extension__ using Int128 = __int128;

Fixed SaturateToFixed(Int128 v) {
  if (v > kFixedMax) return kFixedMax;
  if (v < kFixedMin) return kFixedMin;
  return static_cast<Fixed>(v);
}

}  // namespace

Fixed InterpolateInterval(Fixed lo, Fixed hi, Fixed t) {
  const int64_t span = int64_t{hi} - lo;
  // An arithmetic shift of the (possibly negative) product floors it, as FixedMul does.
  const Int128 product = static_cast<Int128>(span) * t;
  return SaturateToFixed(lo + (product >> 16));
}

Fixed MapInterval(Fixed x, Fixed in_lo, Fixed in_hi, Fixed out_lo, Fixed out_hi) {
  if (in_lo == in_hi) return x;
  const Int128 scaled = (static_cast<Int128>(int64_t{x} - in_lo) * (int64_t{out_hi} - out_lo)) >> 16;
  // Division truncates toward zero, as FixedDiv does.
  const Int128 quotient = scaled * 65536 / (int64_t{in_hi} - in_lo);
  return SaturateToFixed(out_lo + quotient);
}

PdfFunction::PdfFunction(EngineContext& ctx, int32_t type, size_t arena_block,
                         size_t arena_threshold)
    : ctx_(ctx), type_(type), arena_(ctx, arena_block, arena_threshold) {}

size_t PdfFunction::MemorySize() const { return sizeof(*this) + arena_.TotalBytes(); }

void PdfFunction::ComputeFractions(const Fixed* in, Fixed* out) {
  Compute(in, out);
  ScaleForBytes(out);
}

void* PdfFunction::AllocateBytes(uint64_t count, size_t size) {
  // A function without inputs (an empty Domain) has empty tables.
  if (count == 0) return nullptr;
  if (count > kMaxFunctionValues) ThrowRuntimeError(ctx_, kMalformed);
  const uint64_t bytes = MultiplySizeOrThrow64(ctx_, count, size);
  return arena_.Allocate(static_cast<size_t>(bytes));
}

FixedInterval* PdfFunction::ReadPairs(const PdfObject& array, uint32_t n) {
  if (array.Count() / 2 < n) ThrowRuntimeError(ctx_, kMalformed);
  FixedInterval* pairs = AllocateArray<FixedInterval>(n);
  for (uint32_t i = 0; i < n; ++i) {
    pairs[i].min = array.FixedAt(int64_t{2} * i);
    pairs[i].max = array.FixedAt(int64_t{2} * i + 1);
  }
  return pairs;
}

void PdfFunction::ReadDomain(const PdfObject& array) {
  const size_t count = array.Count();
  if (count % 2 != 0 || count / 2 > kMaxFunctionValues) ThrowRuntimeError(ctx_, kMalformed);
  inputs_ = static_cast<uint32_t>(count / 2);
  domain_ = ReadPairs(array, inputs_);
}

void PdfFunction::ReadRange(const PdfObject& array, uint32_t needed) {
  const size_t count = array.Count();
  if (count % 2 != 0 || count / 2 > kMaxFunctionValues) ThrowRuntimeError(ctx_, kMalformed);
  const auto pairs = static_cast<uint32_t>(count / 2);
  if (needed == 0) {
    needed = pairs;
  } else if (pairs < needed) {
    // Every output is clamped to its pair: a Range that stops short is malformed.
    ThrowRuntimeError(ctx_, kMalformed);
  }
  FixedInterval* range = ReadPairs(array, needed);
  for (uint32_t i = 0; i < needed; ++i) {
    if (range[i].max < range[i].min) ThrowRuntimeError(ctx_, kMalformed);
  }
  outputs_ = needed;
  range_ = range;
}

void PdfFunction::SetByteScale(bool all_when_any) {
  if (range_ == nullptr) return;
  bool any_outside = false;
  for (uint32_t i = 0; i < outputs_; ++i) {
    if (range_[i].min < 0 || range_[i].max > kFixedOne) any_outside = true;
  }
  if (!any_outside) return;
  byte_scale_ = AllocateArray<ByteScale>(outputs_);
  for (uint32_t i = 0; i < outputs_; ++i) {
    const FixedInterval& pair = range_[i];
    const bool outside = pair.min < 0 || pair.max > kFixedOne;
    if (!outside && !all_when_any) {
      byte_scale_[i] = ByteScale{};
      continue;
    }
    // The span may pass kFixedMax ([-30000 30000]); its reciprocal is then below one unit.
    const int64_t span = int64_t{pair.max} - pair.min;
    byte_scale_[i].min = pair.min;
    byte_scale_[i].reciprocal =
        span == 0 ? kFixedMax
                  : static_cast<Fixed>(std::min<int64_t>((int64_t{1} << 32) / span, kFixedMax));
  }
}

void PdfFunction::AllocateScratch() {
  scratch_ = AllocateArray<Fixed>(uint64_t{inputs_} + outputs_);
}

Fixed PdfFunction::ClampToDomain(Fixed x, uint32_t i) const {
  const FixedInterval& pair = domain_[i];
  if (x < pair.min) return pair.min;
  if (x > pair.max) return pair.max;
  return x;
}

void PdfFunction::ClampToRange(Fixed* out) const {
  if (range_ == nullptr) return;
  for (uint32_t i = 0; i < outputs_; ++i) {
    if (out[i] < range_[i].min) {
      out[i] = range_[i].min;
    } else if (out[i] > range_[i].max) {
      out[i] = range_[i].max;
    }
  }
}

void PdfFunction::ScaleForBytes(Fixed* out) const {
  if (byte_scale_ == nullptr) return;
  for (uint32_t i = 0; i < outputs_; ++i) {
    // Outputs lie within their Range pair here, so the difference fits 33 bits.
    const int64_t offset = int64_t{out[i]} - byte_scale_[i].min;
    const int64_t scaled = (offset * byte_scale_[i].reciprocal) >> 16;
    out[i] = static_cast<Fixed>(std::clamp<int64_t>(scaled, kFixedMin, kFixedMax));
  }
}

}  // namespace scryva
