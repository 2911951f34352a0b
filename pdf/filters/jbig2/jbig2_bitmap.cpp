#include "pdf/filters/jbig2/jbig2_bitmap.h"

#include <algorithm>
#include <cstring>

#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_status.h"

namespace scryva {
namespace {

// The mask of the meaningful bits of a row's last byte.
uint8_t LastByteMask(uint32_t width) {
  return (width & 7) == 0 ? 0xFF : static_cast<uint8_t>(0xFF << (8 - (width & 7)));
}

}  // namespace

void Jbig2Bitmap::Fill(int value) {
  if (height_ == 0 || row_bytes_ == 0) return;
  std::memset(data_, value != 0 ? 0xFF : 0x00, ByteSize());
  if (value != 0 && (width_ & 7) != 0) {
    const uint8_t mask = LastByteMask(width_);
    for (uint32_t y = 0; y < height_; ++y) Row(y)[row_bytes_ - 1] &= mask;
  }
}

void Jbig2Bitmap::CopyRow(uint32_t y, int64_t from) {
  if (from < 0) {
    std::memset(Row(y), 0, row_bytes_);
  } else {
    std::memcpy(Row(y), Row(static_cast<uint32_t>(from)), row_bytes_);
  }
}

void Jbig2Bitmap::Invert() {
  const size_t size = ByteSize();
  for (size_t i = 0; i < size; ++i) data_[i] = static_cast<uint8_t>(~data_[i]);
  if ((width_ & 7) != 0) {
    const uint8_t mask = LastByteMask(width_);
    for (uint32_t y = 0; y < height_; ++y) Row(y)[row_bytes_ - 1] &= mask;
  }
}

void Jbig2BitmapHandle::Reset() {
  Jbig2Bitmap* bitmap = std::exchange(bitmap_, nullptr);
  if (bitmap != nullptr && --bitmap->references_ == 0) {
    // The record and its pixels are one block.
    bitmap->heap_->Free(bitmap);
  }
}

Jbig2BitmapHandle Jbig2AllocBitmap(Jbig2Heap& heap, int64_t width, int64_t height, int fill) {
  Jbig2BitmapHandle handle = Jbig2AllocBitmapUnfilled(heap, width, height);
  handle->Fill(fill);
  return handle;
}

Jbig2BitmapHandle Jbig2AllocBitmapUnfilled(Jbig2Heap& heap, int64_t width, int64_t height) {
  if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) {
    Jbig2Fail(heap.Context(), kJbig2Malformed);
  }
  const uint64_t row_bytes = (static_cast<uint64_t>(width) + 7) / 8;
  const uint64_t bytes = row_bytes * static_cast<uint64_t>(height);  // < 2^60: no overflow
  // Each row counts as at least one byte: decoders walk the rows even of a bitmap with no
  // columns, so a zero-width bitmap of 2^31 rows is no cheaper than a wide one.
  const uint64_t cost = std::max<uint64_t>(row_bytes, 1) * static_cast<uint64_t>(height);
  if (cost > heap.Limits().max_bitmap_bytes) Jbig2Fail(heap.Context(), kJbig2TooLarge);
  constexpr size_t kHeader = (sizeof(Jbig2Bitmap) + 15) & ~size_t{15};
  void* block = heap.Allocate(kHeader + static_cast<size_t>(bytes));
  auto* bitmap = ::new (block) Jbig2Bitmap();
  bitmap->heap_ = &heap;
  bitmap->data_ = static_cast<uint8_t*>(block) + kHeader;
  bitmap->width_ = static_cast<uint32_t>(width);
  bitmap->height_ = static_cast<uint32_t>(height);
  bitmap->row_bytes_ = static_cast<size_t>(row_bytes);
  return Jbig2BitmapHandle(bitmap);
}

void Jbig2Compose(Jbig2Bitmap& destination, const Jbig2Bitmap& source, int64_t x, int64_t y,
                  Jbig2ComposeOp op) {
  const int64_t x0 = std::max<int64_t>(x, 0);
  const int64_t x1 = std::min<int64_t>(x + source.Width(), destination.Width());
  const int64_t y0 = std::max<int64_t>(y, 0);
  const int64_t y1 = std::min<int64_t>(y + source.Height(), destination.Height());
  if (x0 >= x1 || y0 >= y1) return;
  const int64_t source_bytes = static_cast<int64_t>(source.RowBytes());
  for (int64_t row = y0; row < y1; ++row) {
    const uint8_t* from = source.Row(static_cast<uint32_t>(row - y));
    uint8_t* to = destination.Row(static_cast<uint32_t>(row));
    auto source_byte = [&](int64_t index) -> uint32_t {
      return index >= 0 && index < source_bytes ? from[index] : 0;
    };
    for (int64_t byte = x0 >> 3; byte <= (x1 - 1) >> 3; ++byte) {
      // The 8 source pixels under this destination byte start at source column s.
      const int64_t s = byte * 8 - x;
      const int64_t index = s >> 3;  // floor, also for negative s
      const int shift = static_cast<int>(s - index * 8);
      const uint32_t pair = (source_byte(index) << 8) | source_byte(index + 1);
      const uint8_t bits = static_cast<uint8_t>(pair >> (8 - shift));
      // Only the pixels within [x0, x1) of this byte change.
      const int64_t first = std::max<int64_t>(x0, byte * 8) - byte * 8;
      const int64_t last = std::min<int64_t>(x1, byte * 8 + 8) - byte * 8;
      const uint8_t mask = static_cast<uint8_t>((0xFF >> first) & (0xFF << (8 - last)));
      uint8_t& d = to[byte];
      uint8_t result = 0;
      switch (op) {
        case Jbig2ComposeOp::kOr: result = static_cast<uint8_t>(d | bits); break;
        case Jbig2ComposeOp::kAnd: result = static_cast<uint8_t>(d & bits); break;
        case Jbig2ComposeOp::kXor: result = static_cast<uint8_t>(d ^ bits); break;
        case Jbig2ComposeOp::kXnor: result = static_cast<uint8_t>(~(d ^ bits)); break;
        case Jbig2ComposeOp::kReplace: result = bits; break;
      }
      d = static_cast<uint8_t>((d & ~mask) | (result & mask));
    }
  }
}

Jbig2BitmapHandle Jbig2CopyArea(Jbig2Heap& heap, const Jbig2Bitmap& source, int64_t x,
                                int64_t y, int64_t width, int64_t height) {
  Jbig2BitmapHandle copy = Jbig2AllocBitmap(heap, width, height, 0);
  // Placing the source at (-x, -y) over the copy moves the area to the copy's origin.
  Jbig2Compose(*copy, source, -x, -y, Jbig2ComposeOp::kReplace);
  return copy;
}

}  // namespace scryva
