#pragma once
// JBIG2Decode: the JBIG2 decoder as a block provider. The whole page is decoded when the
// filter is built, so a stream that fails before its page exists fails there (runtime code 1)
// and the filter does not exist; one that fails later hands out the page as far as it got.

#include <cstddef>
#include <cstdint>

#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/io/block_provider.h"
#include "runtime/accounted_memory.h"

namespace scryva {

class Jbig2Filter final : public BlockProvider {
 public:
  // Reads the page data and the globals (an empty handle for none) whole and decodes the page.
  Jbig2Filter(EngineContext& ctx, ProviderHandle page_data, ProviderHandle globals);
  Jbig2Filter(const Jbig2Filter&) = delete;
  Jbig2Filter& operator=(const Jbig2Filter&) = delete;
  ~Jbig2Filter() override;

  // The first call after construction or a rewind hands out the page, (width + 7) / 8 bytes a
  // row with 1 = white, in one block that keeps the filter alive; later calls an empty block.
  BlockHandle NextBlock() override;
  void Rewind() override { handed_out_ = false; }
  bool IsAtEnd() const override { return handed_out_; }
  size_t MemorySize() const override;
  // Whether the decode failed part-way and the page holds only what came before the failure.
  bool KeptPartOfPage() const { return decoder_->FailedStatus() != 0; }

 private:
  // A provider's bytes read whole into one accounted buffer.
  struct WholeBytes {
    EngineContext* ctx = nullptr;
    uint8_t* data = nullptr;
    size_t size = 0;
    size_t capacity = 0;
    ~WholeBytes() {
      if (ctx != nullptr) FreeAccounted(*ctx, data);
    }
    void Read(EngineContext& context, BlockProvider& provider);
  };

  EngineContext& ctx_;
  WholeBytes page_data_;
  WholeBytes globals_;
  AccountedPtr<Jbig2Decoder> decoder_;  // after the bytes it reads: destroyed before them
  bool handed_out_ = false;
};

void CreateJbig2Filter(EngineContext& ctx, ProviderHandle& provider,
                       ProviderHandle globals = {});

// Whether `provider` is a JBIG2 filter that kept its page part-way: the image it delivers
// shows only what was decoded, and the reader should be told.
bool IsJbig2PageKeptPartWay(const BlockProvider& provider);

}  // namespace scryva
