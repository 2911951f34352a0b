#pragma once
// An image's rows read from its decoded stream.

#include <cstddef>
#include <cstdint>

#include "pdf/io/block_provider.h"
#include "pdf/io/decoded_stream.h"
#include "runtime/typed_buffer.h"

namespace scryva {

// What the rows of an image hold.
struct ImageSampleLayout {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits_per_component = 8;
  int32_t components = 1;
};

// The part of the image that is read.
struct ImageBounds {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Rows larger than this are taken for a malformed image: no real image comes near it, and a
// short last row is held in a buffer of this size.
inline constexpr uint64_t kMaxImageRowBytes = uint64_t{1} << 26;

// The bytes of one row of `width` samples of `bits_per_sample` bits (components x bits per
// component), padded to whole bytes, computed in 64 bits. Runtime code 2 when either is not
// positive or the row passes kMaxImageRowBytes.
size_t ImageRowBytes(EngineContext& ctx, int64_t width, int64_t bits_per_sample);

// Hands out an image's rows in order. A row that lies whole in the stream's window is read in
// place, without a copy; the data may end inside one row, which is then padded with zeros (the
// image shows what arrived), and a second such row is runtime code 2. Each row charges the
// work budget, so that decoding a large image lets the user interface run.
class DecodedImageSource {
 public:
  // Runtime code 2 for a width, bits per component or component count that is not positive
  // or rows beyond kMaxImageRowBytes.
  DecodedImageSource(EngineContext& ctx, const ImageSampleLayout& layout, ProviderHandle provider);
  DecodedImageSource(const DecodedImageSource&) = delete;
  DecodedImageSource& operator=(const DecodedImageSource&) = delete;

  // The next row: RowBytes() bytes, valid until the next call.
  const uint8_t* NextRow();

  const ImageBounds& Bounds() const { return bounds_; }
  size_t RowBytes() const { return row_bytes_; }
  // Reads `bounds` from now on; the row size follows the new width.
  void SetBounds(const ImageBounds& bounds);

  // Work charged per row.
  static constexpr int32_t kRowWork = 100'000;

 private:
  EngineContext& ctx_;
  DecodedStream stream_;
  int64_t bits_per_sample_;
  size_t row_bytes_;
  ImageBounds bounds_;
  bool first_row_ = true;
  // Holds the row that the data ended inside; empty until then.
  ByteBuffer spare_row_;
};

}  // namespace scryva
