#include "pdf/filters/run_length_filter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace scryva {

namespace {
constexpr uint8_t kEndOfData = 128;
}  // namespace

RunLengthFilter::RunLengthFilter(EngineContext& ctx, ProviderHandle upstream)
    : StreamFilter(ctx, std::move(upstream)) {}

size_t RunLengthFilter::Decode(uint8_t* buffer, size_t capacity) {
  size_t written = 0;
  while (!IsAtEnd()) {
    if (!InputLeft()) {
      Refill();
      continue;
    }
    const uint8_t length = *cursor_;
    if (length == kEndOfData) {
      ++cursor_;
      SetAtEnd();
      break;
    }
    // A run is decoded whole or not at all: its length byte stays unread until it fits.
    const size_t count = length < kEndOfData ? length + 1u : 257u - length;
    if (capacity - written < count) break;
    ++cursor_;
    if (length < kEndOfData) {
      // A literal run may continue in the next input blocks; when the input ends first the
      // bytes that are there are kept.
      size_t missing = count;
      while (missing > 0) {
        if (!InputLeft()) {
          Refill();
          if (IsAtEnd()) break;
        }
        const size_t n = std::min(missing, static_cast<size_t>(input_end_ - cursor_));
        std::memcpy(buffer + written, cursor_, n);
        cursor_ += n;
        written += n;
        missing -= n;
      }
    } else {
      if (!InputLeft()) {
        Refill();
        if (IsAtEnd()) break;  // the byte to repeat is missing: nothing of the run
      }
      std::memset(buffer + written, *cursor_++, count);
      written += count;
    }
  }
  return written;
}

void CreateRunLengthFilter(EngineContext& ctx, ProviderHandle& provider) {
  WrapProvider<RunLengthFilter>(ctx, provider);
}

}  // namespace scryva
