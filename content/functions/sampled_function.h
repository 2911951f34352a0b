#pragma once
// FunctionType 0: a table of samples on a regular grid over the inputs, interpolated
// multilinearly between grid points.

#include <cstdint>

#include "content/functions/pdf_function.h"
#include "pdf/io/block_provider.h"
#include "pdf/objects/optional_object.h"

namespace scryva {

// The most inputs a sampled function may have: an evaluation visits 2^m grid points.
inline constexpr uint32_t kMaxSampledInputs = 16;

// Samples are unpacked once into fractions of 1.0 in 16.16 (n adjacent outputs per grid
// point, input 0 varying fastest); evaluation allocates nothing.
class SampledFunction final : public PdfFunction {
 public:
  // `dictionary` is the function's stream dictionary (Size, BitsPerSample, Encode, Decode);
  // `data` its decoded bytes. Runtime code 2 when: the Domain or Range is malformed or the
  // Range has no pair; Size has fewer than m integers or one below 1; BitsPerSample is not
  // 1, 2, 4, 8, 12, 16, 24 or 32; Encode or Decode (when present) holds fewer than 2m or 2n
  // numbers; the table or the corner buffer would exceed kMaxFunctionValues values or m
  // exceeds kMaxSampledInputs; the data ends before the table does.
  SampledFunction(EngineContext& ctx, const PdfObject& dictionary, const PdfObject& domain,
                  const PdfObject& range, ProviderHandle data);

  void Compute(const Fixed* in, Fixed* out) final;
  void ComputeFractions(const Fixed* in, Fixed* out) final;

  // Input i mapped onto the grid: Domain clamp, Encode, clamp to 0 .. Size_i - 1, as a
  // 48.16 value (sizes above 32,768 leave the 16.16 range).
  int64_t EncodeInput(Fixed x, uint32_t i) const;
  int32_t BitsPerSample() const { return bits_per_sample_; }
  uint32_t Size(uint32_t i) const { return sizes_[i]; }
  // The stored fraction of output k at the grid point whose first value is at `offset`.
  Fixed Sample(uint64_t offset, uint32_t k) const { return samples_[offset + k]; }

 private:
  // An Encode pair as 48.16 values.
  struct WideInterval {
    int64_t min;
    int64_t max;
  };

  void Unpack(const uint8_t* data, uint64_t count);

  int32_t bits_per_sample_ = 0;
  uint32_t* sizes_ = nullptr;       // m
  uint64_t* strides_ = nullptr;     // m: values between neighbours in input i
  WideInterval* encode_ = nullptr;  // m
  FixedInterval* decode_ = nullptr;  // n
  Fixed* samples_ = nullptr;        // n x Size_0 x ... x Size_(m-1)
  // Work buffers: per input the grid index, the fraction and the step to the next index
  // (0 at the last one); n x 2^m corner values.
  uint64_t* index_ = nullptr;
  Fixed* fraction_ = nullptr;
  uint64_t* step_ = nullptr;
  Fixed* corners_ = nullptr;
};

}  // namespace scryva
