#pragma once
// An input stream over a provider: decoded stream data, content streams.

#include "pdf/io/block_provider.h"
#include "pdf/io/input_stream.h"

namespace scryva {

// Reads a provider's blocks from its current position (normally its first byte, position
// 0). It cannot seek, and skipping forward reads through. When a fetch fails, the stream
// lets go of its blocks and its provider is rewound before the next fetch; reading then
// goes through the data again up to the position, so the bytes after a failure are the
// bytes that belong there.
class DecodedStream final : public InputStream {
 public:
  explicit DecodedStream(ProviderHandle provider);
  // Over a provider restored to a checkpoint: its next block is the data at `start`.
  DecodedStream(ProviderHandle provider, uint64_t start);
  // A fetch failed: the provider is in no known state until the next fetch rewinds it.
  bool FetchFailed() const { return rewind_needed_; }
  ~DecodedStream() override = default;

 protected:
  BlockHandle FetchBlock() override;

 private:
  ProviderHandle provider_;
  bool rewind_needed_ = false;
};

}  // namespace scryva
