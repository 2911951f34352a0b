#include "pdf/objects/inline_image_data_provider.h"

#include <cstring>

#include "pdf/io/memory_block.h"
#include "runtime/engine_error.h"

namespace scryva {

BlockHandle InlineImageDataProvider::NextBlock() {
  EngineContext& ctx = content_.Context();
  if (broken_) ThrowRuntimeError(ctx, kMalformed);
  // Two bytes at least, so that a piece that starts with "E" can still end before the next.
  const ByteSpan span = content_.Peek(2);
  size_t length = span.size;
  if (span.size > 1) {
    const void* e = std::memchr(span.data + 1, 'E', span.size - 1);
    if (e != nullptr) length = static_cast<size_t>(static_cast<const uint8_t*>(e) - span.data);
  }
  // A copy: the stream's window moves on as soon as the position does.
  BlockHandle block = MakeMemoryBlockCopy(ctx, span.data, length);
  content_.Advance(length);
  if (length != 0) handed_out_ = true;
  return block;
}

void InlineImageDataProvider::Rewind() {
  if (handed_out_) broken_ = true;
}

bool InlineImageDataProvider::IsAtEnd() const { return content_.AtEnd(); }

}  // namespace scryva
