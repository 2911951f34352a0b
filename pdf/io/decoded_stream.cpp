#include "pdf/io/decoded_stream.h"

#include <utility>

namespace scryva {

DecodedStream::DecodedStream(ProviderHandle provider)
    : InputStream(*provider.Context(), 0), provider_(std::move(provider)) {}

DecodedStream::DecodedStream(ProviderHandle provider, uint64_t start)
    : InputStream(*provider.Context(), start), provider_(std::move(provider)) {}

BlockHandle DecodedStream::FetchBlock() {
  if (rewind_needed_) {
    rewind_needed_ = false;
    provider_->Rewind();
    RestartWindowAtZero();
  }
  // A provider that fails in the middle of a block is left in an unknown state: the stream
  // forgets its window and starts the provider over next time.
  struct ResetOnError {
    DecodedStream& stream;
    bool armed = true;
    ~ResetOnError() {
      if (!armed) return;
      stream.rewind_needed_ = true;
      stream.Reset();
    }
  } guard{*this};
  BlockHandle block = provider_->NextBlock();
  guard.armed = false;
  return block;
}

}  // namespace scryva
