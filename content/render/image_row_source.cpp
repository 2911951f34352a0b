#include "content/render/image_row_source.h"

#include <algorithm>
#include <cstring>

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/work_budget.h"

namespace scryva {
namespace {

// Decoding a large image (inflating, decompressing a JPEG) takes long enough to hold the user
// interface up: each row is charged by its bytes, about 250,000 bytes to a work budget.
constexpr int32_t kUnitsPerRowByte = 4;
constexpr size_t kLargestChargedRow = size_t{1} << 24;

}  // namespace

StreamRowReader::StreamRowReader(EngineContext& ctx, Arena& arena, ProviderHandle provider,
                                 int64_t row_bytes, bool exact)
    : ctx_(ctx), provider_(std::move(provider)), row_bytes_(std::max<int64_t>(row_bytes, 0)),
      exact_(exact) {
  capacity_ = row_bytes_;
  row_ = static_cast<uint8_t*>(arena.Allocate(static_cast<size_t>(std::max<int64_t>(row_bytes_, 1))));
}

void StreamRowReader::SetRowBytes(int64_t row_bytes) {
  if (row_bytes < 0 || row_bytes > capacity_) ThrowRuntimeError(ctx_, kMalformed);
  row_bytes_ = row_bytes;
}

std::span<const uint8_t> StreamRowReader::NextRow() {
  const size_t wanted = static_cast<size_t>(row_bytes_);
  ChargeWorkBudget(ctx_, static_cast<int32_t>(std::min(wanted, kLargestChargedRow)) *
                             kUnitsPerRowByte);
  // A row lying whole inside the current block is handed out where it is.
  if (block_ && block_->Length() - offset_ >= wanted) {
    const uint8_t* at = block_->Data() + offset_;
    offset_ += wanted;
    return {at, wanted};
  }
  size_t filled = 0;
  while (filled < wanted && !ended_) {
    if (!block_ || offset_ >= block_->Length()) {
      block_ = provider_->NextBlock();
      offset_ = 0;
      if (block_->Length() == 0) {
        ended_ = true;
        break;
      }
    }
    const size_t n = std::min(wanted - filled, block_->Length() - offset_);
    std::memcpy(row_ + filled, block_->Data() + offset_, n);
    offset_ += n;
    filled += n;
  }
  if (filled < wanted) {
    if (exact_) ThrowRuntimeError(ctx_, kMalformed);
    std::memset(row_ + filled, 0, wanted - filled);
  }
  return {row_, wanted};
}

}  // namespace scryva
