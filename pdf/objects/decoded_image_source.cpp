#include "pdf/objects/decoded_image_source.h"

#include <cstring>
#include <utility>

#include "runtime/engine_error.h"
#include "runtime/work_budget.h"

namespace scryva {

size_t ImageRowBytes(EngineContext& ctx, int64_t width, int64_t bits_per_sample) {
  if (width <= 0 || bits_per_sample <= 0) ThrowRuntimeError(ctx, kMalformed);
  // Both factors come from 32-bit values, and the checks below bound them before the
  // product, so nothing wraps.
  const uint64_t max_bits = kMaxImageRowBytes * 8;
  if (static_cast<uint64_t>(bits_per_sample) > max_bits ||
      static_cast<uint64_t>(width) > max_bits / static_cast<uint64_t>(bits_per_sample)) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  return static_cast<size_t>((static_cast<uint64_t>(width) * static_cast<uint64_t>(bits_per_sample) + 7) / 8);
}

DecodedImageSource::DecodedImageSource(EngineContext& ctx, const ImageSampleLayout& layout,
                                       ProviderHandle provider)
    : ctx_(ctx),
      stream_(std::move(provider)),
      bits_per_sample_(int64_t{layout.components} * layout.bits_per_component),
      row_bytes_(0),
      bounds_{0, 0, layout.width, layout.height},
      spare_row_(ctx) {
  if (layout.components <= 0 || layout.bits_per_component <= 0) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  row_bytes_ = ImageRowBytes(ctx, layout.width, bits_per_sample_);
}

const uint8_t* DecodedImageSource::NextRow() {
  if (!first_row_) stream_.Advance(row_bytes_);
  first_row_ = false;
  const ByteSpan span = stream_.Peek(row_bytes_);
  const uint8_t* row = span.data;
  if (span.size < row_bytes_) {
    if (!spare_row_.IsEmpty()) ThrowRuntimeError(ctx_, kMalformed);
    spare_row_.Resize(row_bytes_);
    if (span.size != 0) std::memcpy(spare_row_.Data(), span.data, span.size);
    std::memset(spare_row_.Data() + span.size, 0, row_bytes_ - span.size);
    row = spare_row_.Data();
  }
  ChargeWorkBudget(ctx_, kRowWork);
  return row;
}

void DecodedImageSource::SetBounds(const ImageBounds& bounds) {
  row_bytes_ = ImageRowBytes(ctx_, bounds.width, bits_per_sample_);
  bounds_ = bounds;
}

}  // namespace scryva
