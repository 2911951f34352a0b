#include "raster/plane_buffer.h"

#include <cstring>

#include "runtime/arena.h"
#include "runtime/engine_error.h"
#include "runtime/size_checks.h"

namespace scryva {

PlaneFormat InitPlaneFormat(int32_t channels, bool constant_in_x, bool constant_in_y) {
  PlaneFormat format;
  if (channels == 3) {
    format.first_offset = 1;
    format.bytes_per_pixel = 4;
  } else {
    format.first_offset = 0;
    format.bytes_per_pixel = channels == -1 ? 1 : channels;
  }
  format.channel_count = channels;
  format.shared_value = channels == -1;
  format.reverse = true;
  format.planar = false;
  format.constant_in_x = constant_in_x;
  format.constant_in_y = constant_in_y;
  return format;
}

PlaneFormat InitRowPlaneFormat(int32_t channels) {
  PlaneFormat format = InitPlaneFormat(channels, false, true);
  return format;
}

void PlaneBuffer::Allocate(EngineContext& ctx, const IntRect& rect, const PlaneFormat& format,
                           bool zero_fill) {
  rect_ = rect;
  const int64_t width = format.constant_in_x ? 1 : int64_t{rect.x1} - rect.x0;
  const int64_t height = format.constant_in_y ? 1 : int64_t{rect.y1} - rect.y0;
  if (width < 0 || height < 0 || width > UINT32_MAX || height > UINT32_MAX) {
    ThrowRuntimeError(ctx, kOutOfRange);
  }
  const int32_t depth = format.shared_value ? 1 : format.bytes_per_pixel;
  if (depth <= 0) ThrowRuntimeError(ctx, kOutOfRange);
  uint32_t row_bytes = static_cast<uint32_t>(width);
  if (!format.planar) {
    row_bytes = MultiplySizeOrThrow(ctx, row_bytes, static_cast<uint32_t>(depth));
  }
  row_bytes = AlignSizeOrThrow(ctx, row_bytes);
  uint32_t total = MultiplySizeOrThrow(ctx, row_bytes, static_cast<uint32_t>(height));
  steps_.row_stride = format.constant_in_y ? 0 : static_cast<int32_t>(row_bytes);
  int32_t component_step = 0;
  if (format.planar) {
    if (!format.shared_value) {
      component_step = static_cast<int32_t>(total);
      total = MultiplySizeOrThrow(ctx, total, static_cast<uint32_t>(depth));
    }
  } else {
    component_step = format.shared_value ? 0 : 1;
  }
  if (total > INT32_MAX) ThrowRuntimeError(ctx, kOutOfRange);
  if (format.reverse) {
    steps_.first_offset = component_step * (depth - format.first_offset - 1);
    steps_.component_step = -component_step;
  } else {
    steps_.first_offset = format.first_offset;
    steps_.component_step = component_step;
  }
  steps_.pixel_step = format.constant_in_x ? 0 : (format.planar ? 1 : depth);
  steps_.channel_count = format.channel_count;
  steps_.exclusive_rows = true;
  if (capacity_ < total || data_ == nullptr) {
    // total is below 2^31 here, so rounding up to 8 cannot wrap.
    const uint32_t block = total == 0 ? 8 : (total + 7) & ~7u;
    data_ = static_cast<uint8_t*>(arena_->Allocate(block));
    capacity_ = block;
  }
  if (zero_fill) std::memset(data_, 0, total);
}

}  // namespace scryva
