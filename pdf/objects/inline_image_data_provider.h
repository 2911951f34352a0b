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

  // From now on the data end at an "EI" that stands as a keyword: after white space, and
  // before a byte of a class in `after` (white space, or white space and delimiters) or the
  // end of the content. Set once the image has all its samples, so that a filter that reads
  // on to an end marker that never comes stops at the image's end, not past it; and set from
  // the start, with white space only after, for data whose "EI" can only be their end (text
  // such as hex digits). Until then an "EI" may lie inside the data, which are read through it.
  void EndAtKeyword(uint8_t after) { end_after_ = after; }
  // Whether the data were ended so: the filters met no end marker of their own.
  bool EndedAtKeyword() const { return ended_at_keyword_; }

  BlockHandle NextBlock() override;
  void Rewind() override;
  bool IsAtEnd() const override;
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  InputStream& content_;
  bool handed_out_ = false;
  bool broken_ = false;
  // The classes that may follow an "EI" that ends the data; 0 while the data are read through.
  uint8_t end_after_ = 0;
  bool ended_at_keyword_ = false;
  // The last byte handed out: the byte before the content's position. White space until the
  // first piece (ID is followed by white space, or the data start right after it).
  uint8_t last_byte_ = ' ';
};

}  // namespace scryva
