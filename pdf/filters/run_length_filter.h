#pragma once
// RunLengthDecode.

#include "pdf/filters/stream_filter.h"

namespace scryva {

// Length byte n < 128: n + 1 literal bytes follow; n > 128: the next byte repeats 257 - n
// times; 128 ends the data. Malformed or truncated data ends quietly where it stops.
class RunLengthFilter final : public StreamFilter {
 public:
  RunLengthFilter(EngineContext& ctx, ProviderHandle upstream);

 protected:
  size_t Decode(uint8_t* buffer, size_t capacity) override;
  size_t OwnMemorySize() const override { return sizeof(*this); }
};

void CreateRunLengthFilter(EngineContext& ctx, ProviderHandle& provider);

}  // namespace scryva
