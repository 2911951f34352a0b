#include "pdf/objects/inline_image_data_provider.h"

#include <cstring>

#include "pdf/io/character_classes.h"
#include "pdf/io/memory_block.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

// "EI" at the start of `span`, and after it a byte of a class in `after` or the end of the data.
bool StartsWithEndKeyword(const ByteSpan& span, uint8_t after) {
  return span.size >= 2 && span.data[0] == 'E' && span.data[1] == 'I' &&
         (span.size == 2 || (kCharacterClasses[span.data[2]] & after) != 0);
}

}  // namespace

BlockHandle InlineImageDataProvider::NextBlock() {
  EngineContext& ctx = content_.Context();
  if (broken_) ThrowRuntimeError(ctx, kMalformed);
  // Three bytes at least: a piece that starts with "E" can still end before the next, and an
  // "EI" there is seen with the byte after it.
  const ByteSpan span = content_.Peek(3);
  if (end_after_ != 0 && (kCharacterClasses[last_byte_] & kClassWhitespace) != 0 &&
      StartsWithEndKeyword(span, end_after_)) {
    ended_at_keyword_ = true;
    return MakeMemoryBlockCopy(ctx, span.data, 0);
  }
  size_t length = span.size;
  if (span.size > 1) {
    const void* e = std::memchr(span.data + 1, 'E', span.size - 1);
    if (e != nullptr) length = static_cast<size_t>(static_cast<const uint8_t*>(e) - span.data);
  }
  // A copy: the stream's window moves on as soon as the position does.
  BlockHandle block = MakeMemoryBlockCopy(ctx, span.data, length);
  content_.Advance(length);
  if (length != 0) {
    handed_out_ = true;
    last_byte_ = span.data[length - 1];
  }
  return block;
}

void InlineImageDataProvider::Rewind() {
  if (handed_out_) broken_ = true;
}

bool InlineImageDataProvider::IsAtEnd() const { return content_.AtEnd(); }

}  // namespace scryva
