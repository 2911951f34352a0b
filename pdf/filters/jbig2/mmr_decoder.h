#pragma once
// MMR coding of JBIG2 bitmaps: the two-dimensional fax coding of T.6, with the fax code
// tables the CCITT decoder uses.

#include <cstddef>
#include <cstdint>
#include <span>

namespace scryva {

class Jbig2Bitmap;
class Jbig2Heap;

// Decodes the rows of `bitmap` from `data`; returns the bytes used, up to the byte boundary
// after the last code read. An end-of-line code before the last row ends decoding there (the
// remaining rows keep their fill). With `expect_end_of_block` the rows must be followed by an
// end-of-line code (an end-of-block code, which is two). kJbig2Malformed for bits that are no
// code, runs that pass the width, data that ends before the last row, or a missing
// end-of-block code.
size_t Jbig2DecodeMmr(Jbig2Heap& heap, std::span<const uint8_t> data, Jbig2Bitmap& bitmap,
                      bool expect_end_of_block);

}  // namespace scryva
