#pragma once
// The common part of every PDF function: m inputs mapped to n outputs over 16.16 values.

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/arena.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed.h"

namespace scryva {

class EngineContext;
class PdfObject;

// A closed interval of 16.16 values: a Domain, Range, Encode or Decode pair.
struct FixedInterval {
  Fixed min = 0;
  Fixed max = 0;
};

// How one output of the byte form becomes a fraction of 1.0: FixedMul(v - min, reciprocal).
// {0, 1.0} leaves the value as it is.
struct ByteScale {
  Fixed min = 0;
  Fixed reciprocal = kFixedOne;
};

// A parsed function, shared through CountedHandle by colour spaces, shadings, evaluators and
// stitching parents. All its tables live on its own arena and die with it.
//
// Two forms evaluate it (see function_evaluator.h): the value form maps m 16.16 inputs to n
// 16.16 outputs; the byte form takes m bytes (255 standing for 1.0) and writes n bytes. The
// byte form computes exactly what the value form computes and then writes each output as a
// fraction of its Range pair when that pair reaches outside 0..1 (how a Lab or other wide
// alternate space expects its components), saturated to 0..255.
//
// Evaluation uses buffers owned by the function: two evaluations of one function must not
// run interleaved (none of them yields). The evaluators charge the work budget for a costly
// function before they touch those buffers, so that the other tasks get the processor
// between two evaluations, never inside one.
class PdfFunction : public CountedObject {
 public:
  // The type of the engine's own identity function (the tint transform "Identity").
  static constexpr int32_t kIdentityType = -3787;

  ~PdfFunction() override = default;

  EngineContext& Context() const { return ctx_; }
  int32_t Type() const { return type_; }
  uint32_t InputCount() const { return inputs_; }
  uint32_t OutputCount() const { return outputs_; }
  // m pairs; empty for the identity function.
  std::span<const FixedInterval> Domain() const { return {domain_, domain_ == nullptr ? 0 : inputs_}; }
  // n pairs, or empty when the function has no Range.
  std::span<const FixedInterval> Range() const { return {range_, range_ == nullptr ? 0 : outputs_}; }
  bool HasRange() const { return range_ != nullptr; }

  // The object's own bytes and those its arena holds.
  virtual size_t MemorySize() const;

  // The value form on contiguous arrays: m inputs, n outputs. Inputs outside the Domain are
  // clamped to it.
  virtual void Compute(const Fixed* in, Fixed* out) = 0;
  // The byte form before the byte conversion: the value form's outputs as fractions of 1.0
  // by the byte scale.
  virtual void ComputeFractions(const Fixed* in, Fixed* out);

  // Buffers of m inputs and n outputs that the evaluators gather steps into; null for the
  // identity function, whose evaluators need none.
  Fixed* InputScratch() const { return scratch_; }
  Fixed* OutputScratch() const { return scratch_ + inputs_; }

  // The work-budget units one evaluation costs; 0 for a function too cheap to charge.
  int32_t EvaluationWork() const { return evaluation_work_; }

 protected:
  PdfFunction(EngineContext& ctx, int32_t type, size_t arena_block = 4096,
              size_t arena_threshold = 1024);

  // Domain: an array of 2m numbers (code 2 for an odd count or a non-number). The order of a
  // pair is not checked: clamping to a reversed pair gives one of its ends.
  void ReadDomain(const PdfObject& array);
  // Range: an array of at least 2 x `needed` numbers (all pairs when `needed` is 0), each
  // pair with max >= min; code 2 otherwise. Sets n to the pair count when `needed` is 0.
  void ReadRange(const PdfObject& array, uint32_t needed = 0);
  void SetOutputCount(uint32_t n) { outputs_ = n; }
  // The byte scale from the Range: each pair that reaches below 0 or above 1.0 scales its
  // output to 0..1.0; with `all_when_any`, every pair does as soon as one reaches outside.
  // Nothing without a Range.
  void SetByteScale(bool all_when_any);
  // Room for the evaluators' buffers; m and n must be final.
  void AllocateScratch();

  // Clamps x to Domain pair i.
  Fixed ClampToDomain(Fixed x, uint32_t i) const;
  // Clamps the n outputs to their Range pairs (nothing without a Range).
  void ClampToRange(Fixed* out) const;
  // Applies the byte scale to n outputs (nothing without one).
  void ScaleForBytes(Fixed* out) const;

  Arena& FunctionArena() { return arena_; }
  // n pairs read from `array` (which must hold at least 2n numbers), on the function's arena.
  FixedInterval* ReadPairs(const PdfObject& array, uint32_t n);
  // Room for `count` values of T on the function's arena; runtime code 2 when the count is
  // beyond what any function needs.
  template <class T>
  T* AllocateArray(uint64_t count) {
    return static_cast<T*>(AllocateBytes(count, sizeof(T)));
  }

  void SetInputCount(uint32_t m) { inputs_ = m; }
  void SetEvaluationWork(int32_t units) { evaluation_work_ = units; }

 private:
  void* AllocateBytes(uint64_t count, size_t size);

  EngineContext& ctx_;
  uint32_t inputs_ = 0;
  uint32_t outputs_ = 0;
  int32_t type_;
  Arena arena_;
  FixedInterval* domain_ = nullptr;
  FixedInterval* range_ = nullptr;
  ByteScale* byte_scale_ = nullptr;
  Fixed* scratch_ = nullptr;
  int32_t evaluation_work_ = 0;
};

using PdfFunctionHandle = CountedHandle<PdfFunction>;

// The largest number of 16.16 values a function's tables may hold (sample tables, corner
// buffers): 64 MiB of values. Anything larger is no function a real file carries.
inline constexpr uint64_t kMaxFunctionValues = uint64_t{1} << 24;

// 8-bit sample <-> 16.16: a byte b becomes b x 257 + (b >> 7), so that 255 is exactly 1.0;
// a value v becomes (v - (1 when v > 0x7FFF)) >> 8, values outside 0..1.0 saturating to 0
// and 255.
constexpr Fixed SampleToFixed(uint8_t b) { return b * 257 + (b >> 7); }
constexpr uint8_t FixedToSample(Fixed v) {
  if (v <= 0) return 0;
  if (v >= kFixedOne) return 255;
  return static_cast<uint8_t>((v - (v > 0x7FFF ? 1 : 0)) >> 8);
}

// lo + t x (hi - lo) with the product rounded toward minus infinity as FixedMul rounds it,
// computed in 64 bits and saturated to kFixedMin..kFixedMax, so that wide intervals give the
// right value instead of a wrapped one.
Fixed InterpolateInterval(Fixed lo, Fixed hi, Fixed t);
// out_lo + (x - in_lo) x (out_hi - out_lo) / (in_hi - in_lo): FixedDiv(FixedMul(...), ...)
// computed in 64 bits (the same value whenever nothing overflows), saturated. x unchanged
// when in_lo = in_hi.
Fixed MapInterval(Fixed x, Fixed in_lo, Fixed in_hi, Fixed out_lo, Fixed out_hi);

}  // namespace scryva
