#include "pdf/filters/jbig2_filter.h"

#include <cstring>
#include <utility>

#include "runtime/engine_error.h"

namespace scryva {
namespace {

// The page as a block: keeps the filter, and so the page, alive while it is held.
class Jbig2PageBlock final : public DataBlock {
 public:
  Jbig2PageBlock(EngineContext& ctx, Jbig2Filter* owner, const uint8_t* data, size_t length)
      : DataBlock(data, length), owner_(ctx, owner) {}
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  ProviderHandle owner_;
};

}  // namespace

void Jbig2Filter::WholeBytes::Read(EngineContext& context, BlockProvider& provider) {
  ctx = &context;
  for (;;) {
    BlockHandle block = provider.NextBlock();
    if (block->IsEmpty()) break;
    const size_t length = block->Length();
    if (length > SIZE_MAX - size) ThrowRuntimeError(context, kOutOfRange);
    if (size + length > capacity) {
      // Doubling keeps the copying linear in the stream's length.
      size_t grown = capacity < SIZE_MAX / 2 ? capacity * 2 : SIZE_MAX;
      if (grown < size + length) grown = size + length;
      grown = (grown + 7) & ~size_t{7};
      auto* bigger = static_cast<uint8_t*>(AllocateOrThrow(context, grown));
      if (size > 0) std::memcpy(bigger, data, size);
      FreeAccounted(context, data);
      data = bigger;
      capacity = grown;
    }
    std::memcpy(data + size, block->Data(), length);
    size += length;
  }
}

Jbig2Filter::Jbig2Filter(EngineContext& ctx, ProviderHandle page_data, ProviderHandle globals)
    : ctx_(ctx) {
  page_data_.Read(ctx, *page_data);
  if (globals) globals_.Read(ctx, *globals);
  decoder_ = MakeAccounted<Jbig2Decoder>(ctx, ctx, std::span<const uint8_t>(globals_.data, globals_.size),
                                         std::span<const uint8_t>(page_data_.data, page_data_.size));
  decoder_->DecodePage();
}

Jbig2Filter::~Jbig2Filter() = default;

BlockHandle Jbig2Filter::NextBlock() {
  if (handed_out_) return MakeEmptyBlock(ctx_);
  const Jbig2Bitmap& page = decoder_->Page();
  BlockHandle block(ctx_, NewAccounted<Jbig2PageBlock>(ctx_, ctx_, this, page.Data(),
                                                       page.ByteSize()));
  handed_out_ = true;
  return block;
}

size_t Jbig2Filter::MemorySize() const {
  return sizeof(*this) + page_data_.capacity + globals_.capacity +
         (decoder_ ? sizeof(Jbig2Decoder) + decoder_->Page().ByteSize() : 0);
}

bool IsJbig2PageKeptPartWay(const BlockProvider& provider) {
  const auto* filter = dynamic_cast<const Jbig2Filter*>(&provider);
  return filter != nullptr && filter->KeptPartOfPage();
}

void CreateJbig2Filter(EngineContext& ctx, ProviderHandle& provider, ProviderHandle globals) {
  Jbig2Filter* filter = NewAccounted<Jbig2Filter>(ctx, ctx, provider, std::move(globals));
  provider = ProviderHandle(ctx, filter);
}

}  // namespace scryva
