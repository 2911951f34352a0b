#pragma once
// An inline image's bytes inside a content stream, as a provider.

#include <cstddef>
#include <cstdint>

#include "pdf/io/block_provider.h"
#include "pdf/io/input_stream.h"

namespace scryva {

// Hands out the content stream's bytes from its position (the first byte after ID and its
// white space) in pieces that end before every "E": an inline image has no length, and its
// end is the first "EI" that its filters do not consume. A decoder that stops at the end of
// its data therefore never takes a piece beyond the "E" of the "EI" that ends the image, and
// the content stream continues right after the last piece handed out. The first byte of a
// piece is never searched, so a piece that starts with "E" holds at least that byte and the
// data always moves on.
//
// The content stream is consumed as it is read and cannot be read again: a rewind after the
// first piece was handed out makes every later NextBlock raise runtime code 2 rather than
// hand out bytes that do not belong to the image.
class InlineImageDataProvider final : public BlockProvider {
 public:
  // `content` must outlive the provider.
  explicit InlineImageDataProvider(InputStream& content) : content_(content) {}

  BlockHandle NextBlock() override;
  void Rewind() override;
  bool IsAtEnd() const override;
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  InputStream& content_;
  bool handed_out_ = false;
  bool broken_ = false;
};

}  // namespace scryva
