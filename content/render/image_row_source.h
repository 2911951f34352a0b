#pragma once
// The packed rows of an image read from its decoded stream, one at a time.

#include <cstdint>
#include <span>

#include "pdf/io/block_provider.h"
#include "pdf/io/data_block.h"
#include "raster/image_pipeline.h"

namespace scryva {

class Arena;
class EngineContext;

// Rows of `row_bytes` gathered from the provider's blocks. A stream that ends early reads as
// zero bytes (a truncated image draws what it holds) unless `exact` is set (a decoder that
// reports its own frame size, whose rows must all come): then a missing row is runtime code 2.
class StreamRowReader final : public PackedRowReader {
 public:
  StreamRowReader(EngineContext& ctx, Arena& arena, ProviderHandle provider, int64_t row_bytes,
                  bool exact);
  std::span<const uint8_t> NextRow() override;
  // Rows of another length from now on (a decoder that reduced its output); at most the
  // length given at construction.
  void SetRowBytes(int64_t row_bytes);

 private:
  EngineContext& ctx_;
  ProviderHandle provider_;
  BlockHandle block_;
  size_t offset_ = 0;
  int64_t row_bytes_ = 0;
  int64_t capacity_ = 0;
  uint8_t* row_ = nullptr;
  bool exact_ = false;
  bool ended_ = false;
};

}  // namespace scryva
