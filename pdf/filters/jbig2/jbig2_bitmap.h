#pragma once
// Bitmaps of the JBIG2 decoder: one bit per pixel, most significant bit first, 1 = black,
// rows of (width + 7) / 8 bytes with no gap between them. The bits past the width in a row's
// last byte are kept 0. A bitmap is shared by counted handles (a region that several
// refinements refer to stays alive until the last of them is done) and lives in the decoder
// heap.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace scryva {

class Jbig2Heap;
class Jbig2BitmapHandle;

// How a bitmap is combined with what lies under it.
enum class Jbig2ComposeOp : uint8_t { kOr = 0, kAnd = 1, kXor = 2, kXnor = 3, kReplace = 4 };

class Jbig2Bitmap {
 public:
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  size_t RowBytes() const { return row_bytes_; }
  size_t ByteSize() const { return row_bytes_ * height_; }
  uint8_t* Row(uint32_t y) { return data_ + row_bytes_ * y; }
  const uint8_t* Row(uint32_t y) const { return data_ + row_bytes_ * y; }
  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  // The heap the bitmap lives in, and through it the engine context of its decode.
  Jbig2Heap& Heap() const { return *heap_; }

  // The pixel at (x, y); 0 outside the bitmap.
  int GetPixel(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return (data_[row_bytes_ * static_cast<size_t>(y) + static_cast<size_t>(x >> 3)] >>
            (7 - (x & 7))) & 1;
  }
  void SetPixel(uint32_t x, uint32_t y, int value) {
    uint8_t& byte = data_[row_bytes_ * y + (x >> 3)];
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    byte = value != 0 ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
  }
  // Every pixel 0 or 1 (the bits past the width stay 0).
  void Fill(int value);
  // Row y becomes a copy of row `from`, or all 0 when `from` is negative.
  void CopyRow(uint32_t y, int64_t from);
  // Inverts every pixel (the bits past the width stay 0).
  void Invert();
  // Forgets the rows from `rows` on (a decode that stopped there); the memory stays.
  void KeepRows(uint32_t rows) {
    if (rows < height_) height_ = rows;
  }

 private:
  friend class Jbig2BitmapHandle;
  friend Jbig2BitmapHandle Jbig2AllocBitmapUnfilled(Jbig2Heap& heap, int64_t width,
                                                    int64_t height);
  Jbig2Bitmap() = default;

  Jbig2Heap* heap_ = nullptr;
  uint8_t* data_ = nullptr;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  size_t row_bytes_ = 0;
  int32_t references_ = 0;
};

// Holds one reference on a bitmap; the last reference frees it into its heap.
class Jbig2BitmapHandle {
 public:
  Jbig2BitmapHandle() = default;
  explicit Jbig2BitmapHandle(Jbig2Bitmap* bitmap) : bitmap_(bitmap) {
    if (bitmap_ != nullptr) ++bitmap_->references_;
  }
  Jbig2BitmapHandle(const Jbig2BitmapHandle& other) : Jbig2BitmapHandle(other.bitmap_) {}
  Jbig2BitmapHandle(Jbig2BitmapHandle&& other) noexcept
      : bitmap_(std::exchange(other.bitmap_, nullptr)) {}
  Jbig2BitmapHandle& operator=(Jbig2BitmapHandle other) noexcept {
    std::swap(bitmap_, other.bitmap_);
    return *this;
  }
  ~Jbig2BitmapHandle() { Reset(); }

  void Reset();
  Jbig2Bitmap* Get() const { return bitmap_; }
  Jbig2Bitmap* operator->() const { return bitmap_; }
  Jbig2Bitmap& operator*() const { return *bitmap_; }
  explicit operator bool() const { return bitmap_ != nullptr; }
  int32_t ReferenceCount() const { return bitmap_ != nullptr ? bitmap_->references_ : 0; }

 private:
  Jbig2Bitmap* bitmap_ = nullptr;
};

// A width x height bitmap filled with `fill`. A negative size is kJbig2Malformed; a size
// whose bytes pass the heap's limit is kJbig2TooLarge.
Jbig2BitmapHandle Jbig2AllocBitmap(Jbig2Heap& heap, int64_t width, int64_t height, int fill);

// The same with its pixels not set, for a decoder that writes every row (pad bits included)
// before anything reads it and keeps only the rows it wrote (Jbig2Bitmap::KeepRows): the rows
// a decode never reaches then cost no work, and a large block's untouched pages no memory.
Jbig2BitmapHandle Jbig2AllocBitmapUnfilled(Jbig2Heap& heap, int64_t width, int64_t height);

// Combines `source` into `destination` with its top-left pixel at (x, y); pixels that fall
// outside the destination are left out.
void Jbig2Compose(Jbig2Bitmap& destination, const Jbig2Bitmap& source, int64_t x, int64_t y,
                  Jbig2ComposeOp op);

// A new bitmap holding the width x height area of `source` at (x, y); 0 outside the source.
Jbig2BitmapHandle Jbig2CopyArea(Jbig2Heap& heap, const Jbig2Bitmap& source, int64_t x,
                                int64_t y, int64_t width, int64_t height);

}  // namespace scryva
