#include "content/functions/sampled_function.h"

#include "pdf/io/decoded_stream.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

__extension__ using Int128 = __int128;

// `bits` (1 to 32) bits at bit offset `position` of `data`, most significant first.
uint32_t ReadBitsAt(const uint8_t* data, uint64_t position, int bits) {
  const uint8_t* p = data + position / 8;
  const int skip = static_cast<int>(position % 8);
  const int bytes = (skip + bits + 7) / 8;
  uint64_t window = 0;
  for (int i = 0; i < bytes; ++i) window = (window << 8) | p[i];
  window >>= bytes * 8 - skip - bits;
  return static_cast<uint32_t>(window & ((uint64_t{1} << bits) - 1));
}

// A sample of `bits` bits as a fraction of 1.0. Only 1-bit samples reach 1.0 exactly; the
// others top out at 65535. Samples wider than 16 bits keep their first 16.
Fixed SampleFraction(uint32_t v, int bits) {
  switch (bits) {
    case 1: return static_cast<Fixed>(v << 16);
    case 2: return static_cast<Fixed>(v * 0x5555);
    case 4: return static_cast<Fixed>(v * 0x1111);
    case 8: return static_cast<Fixed>(v * 257);
    case 12: return static_cast<Fixed>(v * 16 + (v >> 8));
    case 16: return static_cast<Fixed>(v);
    case 24: return static_cast<Fixed>(v >> 8);
    default: return static_cast<Fixed>(v >> 16);
  }
}

bool IsSupportedBitsPerSample(int32_t bits) {
  switch (bits) {
    case 1: case 2: case 4: case 8: case 12: case 16: case 24: case 32:
      return true;
    default:
      return false;
  }
}

}  // namespace

SampledFunction::SampledFunction(EngineContext& ctx, const PdfObject& dictionary,
                                 const PdfObject& domain, const PdfObject& range,
                                 ProviderHandle data)
    : PdfFunction(ctx, 0) {
  ReadDomain(domain);
  ReadRange(range);
  const uint32_t m = InputCount();
  const uint32_t n = OutputCount();
  if (n == 0 || m > kMaxSampledInputs) ThrowRuntimeError(ctx, kMalformed);

  // Sizes first: every count below is checked against the cap in 64 bits before anything is
  // allocated or read.
  const PdfObject size = dictionary.GetArray("Size");
  if (size.Count() < m) ThrowRuntimeError(ctx, kMalformed);
  sizes_ = AllocateArray<uint32_t>(m);
  strides_ = AllocateArray<uint64_t>(m);
  uint64_t values = n;
  for (uint32_t i = 0; i < m; ++i) {
    const int32_t s = size.IntAt(i);
    if (s < 1 || static_cast<uint64_t>(s) > kMaxFunctionValues) ThrowRuntimeError(ctx, kMalformed);
    sizes_[i] = static_cast<uint32_t>(s);
    strides_[i] = values;
    values *= sizes_[i];  // both factors are at most 2^24
    if (values > kMaxFunctionValues) ThrowRuntimeError(ctx, kMalformed);
  }
  const uint64_t corners = uint64_t{n} << m;
  if (corners > kMaxFunctionValues) ThrowRuntimeError(ctx, kMalformed);

  bits_per_sample_ = dictionary.GetInt("BitsPerSample");
  if (!IsSupportedBitsPerSample(bits_per_sample_)) ThrowRuntimeError(ctx, kMalformed);

  const OptionalObject decode = dictionary.GetOptionalArray("Decode");
  if (decode) {
    decode_ = ReadPairs(decode.Get(), n);
  } else {
    decode_ = AllocateArray<FixedInterval>(n);
    for (uint32_t k = 0; k < n; ++k) decode_[k] = Range()[k];
  }
  const OptionalObject encode = dictionary.GetOptionalArray("Encode");
  encode_ = AllocateArray<WideInterval>(m);
  if (encode) {
    const FixedInterval* pairs = ReadPairs(encode.Get(), m);
    for (uint32_t i = 0; i < m; ++i) encode_[i] = {pairs[i].min, pairs[i].max};
  } else {
    for (uint32_t i = 0; i < m; ++i) encode_[i] = {0, int64_t{sizes_[i] - 1} << 16};
  }

  const uint64_t bytes = (values * static_cast<uint64_t>(bits_per_sample_) + 7) / 8;
  DecodedStream stream(std::move(data));
  const ByteSpan table = stream.Peek(static_cast<size_t>(bytes));
  if (table.size < bytes) ThrowRuntimeError(ctx, kMalformed);
  samples_ = AllocateArray<Fixed>(values);
  Unpack(table.data, values);

  index_ = AllocateArray<uint64_t>(m);
  fraction_ = AllocateArray<Fixed>(m);
  step_ = AllocateArray<uint64_t>(m);
  corners_ = AllocateArray<Fixed>(corners);
  SetByteScale(/*all_when_any=*/false);
  AllocateScratch();
}

void SampledFunction::Unpack(const uint8_t* data, uint64_t count) {
  const int bits = bits_per_sample_;
  if (bits == 8) {
    for (uint64_t i = 0; i < count; ++i) samples_[i] = data[i] * 257;
    return;
  }
  uint64_t position = 0;
  for (uint64_t i = 0; i < count; ++i, position += static_cast<uint64_t>(bits)) {
    samples_[i] = SampleFraction(ReadBitsAt(data, position, bits), bits);
  }
}

int64_t SampledFunction::EncodeInput(Fixed x, uint32_t i) const {
  const FixedInterval& domain = Domain()[i];
  x = ClampToDomain(x, i);
  int64_t e = x;
  if (domain.min != domain.max) {
    // encode_min + (x - domain_min) x (encode_max - encode_min) / (domain_max - domain_min),
    // the product floored to 16 fraction bits and the quotient truncated, as FixedMul and
    // FixedDiv would do on values that fit them.
    const Int128 scaled =
        (static_cast<Int128>(int64_t{x} - domain.min) * (encode_[i].max - encode_[i].min)) >> 16;
    e = encode_[i].min +
        static_cast<int64_t>(scaled * 65536 / (int64_t{domain.max} - domain.min));
  }
  const int64_t last = int64_t{sizes_[i] - 1} << 16;
  if (e < 0) return 0;
  return e > last ? last : e;
}

void SampledFunction::Compute(const Fixed* in, Fixed* out) {
  const uint32_t m = InputCount();
  const uint32_t n = OutputCount();
  uint64_t base = 0;
  for (uint32_t i = 0; i < m; ++i) {
    const int64_t e = EncodeInput(in[i], i);
    const auto g = static_cast<uint64_t>(e >> 16);
    fraction_[i] = static_cast<Fixed>(e & 0xFFFF);
    base += g * strides_[i];
    // The upper neighbour of the last grid point is the point itself.
    step_[i] = g + 1 < sizes_[i] ? strides_[i] : 0;
  }
  // Corner j lies at index g_i + (bit i of j) in every input i.
  const uint32_t corner_count = 1u << m;
  for (uint32_t j = 0; j < corner_count; ++j) {
    uint64_t offset = base;
    for (uint32_t i = 0; i < m; ++i) {
      if ((j >> i) & 1) offset += step_[i];
    }
    const Fixed* sample = samples_ + offset;
    Fixed* corner = corners_ + uint64_t{j} * n;
    for (uint32_t k = 0; k < n; ++k) corner[k] = sample[k];
  }
  // Input by input, each pair of groups that differ only in that input becomes one group,
  // in place and in order (group h is written after groups 2h and 2h + 1 are read).
  for (uint32_t i = 0, groups = corner_count; i < m; ++i, groups /= 2) {
    const Fixed f = fraction_[i];
    for (uint32_t h = 0; h < groups / 2; ++h) {
      const Fixed* a = corners_ + uint64_t{2 * h} * n;
      const Fixed* b = a + n;
      Fixed* result = corners_ + uint64_t{h} * n;
      for (uint32_t k = 0; k < n; ++k) result[k] = a[k] + FixedMul(b[k] - a[k], f);
    }
  }
  for (uint32_t k = 0; k < n; ++k) {
    out[k] = InterpolateInterval(decode_[k].min, decode_[k].max, corners_[k]);
  }
  ClampToRange(out);
}

void SampledFunction::ComputeFractions(const Fixed* in, Fixed* out) {
  Compute(in, out);
  ScaleForBytes(out);
}

}  // namespace scryva
