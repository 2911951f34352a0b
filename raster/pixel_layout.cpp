#include "raster/pixel_layout.h"

#include <algorithm>
#include <cstring>

#include "runtime/arena.h"
#include "runtime/engine_error.h"
#include "runtime/size_checks.h"

namespace scryva {

int32_t ShapeBytes(int32_t shape_mode, int32_t channels) {
  if (shape_mode < 0 || shape_mode >= 3) return channels;
  return shape_mode == 2 ? 1 : 0;
}

int32_t AlphaBytes(int32_t alpha_mode, int32_t channels) {
  if (alpha_mode < 0 || alpha_mode >= 4) return channels;
  return alpha_mode == 3 ? 1 : 0;
}

PixelLayout::PixelLayout(int32_t channels, int32_t shape, int32_t alpha, bool color,
                         bool in_x, bool in_y)
    : channel_count(channels),
      constant_in_x(in_x),
      constant_in_y(in_y),
      shape_mode(shape),
      alpha_mode(alpha),
      has_color(color) {
  const int32_t used = ShapeBytes(shape, channels) + AlphaBytes(alpha, channels) +
                       (color ? channels : 0);
  bytes_per_pixel = std::max(used, color ? 4 : 1);
  pad = bytes_per_pixel - used;
  reverse = true;
  arrangement = 0;
}

PixelLayout PixelLayout::InitColorOnly(int32_t channels) {
  return PixelLayout(channels, 0, 3, true, false, false);
}

PixelBuffer::PixelBuffer(EngineContext& ctx, Arena& arena, const IntRect& rect,
                         const PixelLayout& layout, bool zero_fill)
    : rect_(rect), arena_(arena), layout_(layout), opaque_(OpaquePlane()) {
  LayoutInterleaved(ctx, zero_fill);
}

void PixelBuffer::LayoutInterleaved(EngineContext& ctx, bool zero_fill) {
  const PixelLayout& l = layout_;
  const int32_t n = l.channel_count;
  int32_t offset = l.reverse ? l.bytes_per_pixel - l.pad - 1 : l.pad;
  const int32_t direction = l.reverse ? -1 : 1;

  const int64_t width = l.constant_in_x ? 1 : int64_t{rect_.x1} - rect_.x0;
  const int64_t height = l.constant_in_y ? 1 : int64_t{rect_.y1} - rect_.y0;
  if (width < 0 || height < 0 || width > UINT32_MAX || height > UINT32_MAX ||
      l.bytes_per_pixel <= 0) {
    ThrowRuntimeError(ctx, kOutOfRange);
  }
  const uint32_t row_bytes = AlignSizeOrThrow(
      ctx, MultiplySizeOrThrow(ctx, static_cast<uint32_t>(width),
                               static_cast<uint32_t>(l.bytes_per_pixel)));
  const uint32_t total = MultiplySizeOrThrow(ctx, row_bytes, static_cast<uint32_t>(height));
  if (total > INT32_MAX) ThrowRuntimeError(ctx, kOutOfRange);
  if (capacity_ < total || data_ == nullptr) {
    const uint32_t block = total == 0 ? 8 : (total + 7) & ~7u;
    data_ = static_cast<uint8_t*>(arena_.Allocate(block));
    capacity_ = block;
  }

  const auto base_steps = [&](PlaneSteps& steps) {
    steps.pixel_step = l.constant_in_x ? 0 : l.bytes_per_pixel;
    steps.row_stride = l.constant_in_y ? 0 : static_cast<int32_t>(row_bytes);
  };
  int stored = 0;
  read_shape_ = read_alpha_ = read_color_ = nullptr;
  stored_shape_ = stored_alpha_ = stored_color_ = nullptr;

  const int32_t shape_bytes = ShapeBytes(l.shape_mode, n);
  if (l.shape_mode == 1) {
    read_shape_ = &opaque_;
  } else if (shape_bytes != 0) {
    base_steps(shape_steps_);
    shape_steps_.channel_count = shape_bytes == 1 && l.shape_mode == 2 ? -1 : n;
    shape_steps_.first_offset = offset;
    shape_steps_.component_step = shape_steps_.channel_count == -1 ? 0 : direction;
    offset += direction * shape_bytes;
    shape_ = {data_, &rect_, &shape_steps_};
    read_shape_ = stored_shape_ = &shape_;
    ++stored;
  }

  const int32_t alpha_bytes = AlphaBytes(l.alpha_mode, n);
  if (l.alpha_mode == 1) {
    read_alpha_ = &opaque_;
  } else if (l.alpha_mode == 2) {
    // Alpha read from the shape bytes; absent when there is no stored shape either.
    read_alpha_ = stored_shape_;
    stored_alpha_ = stored_shape_;
  } else if (alpha_bytes != 0) {
    base_steps(alpha_steps_);
    alpha_steps_.channel_count = l.alpha_mode == 3 ? -1 : n;
    alpha_steps_.first_offset = offset;
    alpha_steps_.component_step = alpha_steps_.channel_count == -1 ? 0 : direction;
    offset += direction * alpha_bytes;
    alpha_ = {data_, &rect_, &alpha_steps_};
    read_alpha_ = stored_alpha_ = &alpha_;
    ++stored;
  }

  if (l.has_color) {
    base_steps(color_steps_);
    color_steps_.channel_count = n;
    color_steps_.first_offset = offset;
    color_steps_.component_step = direction;
    color_ = {data_, &rect_, &color_steps_};
    read_color_ = stored_color_ = &color_;
    ++stored;
  }

  const bool exclusive = stored == 1;
  shape_steps_.exclusive_rows = exclusive;
  alpha_steps_.exclusive_rows = exclusive;
  color_steps_.exclusive_rows = exclusive;
  if (zero_fill) std::memset(data_, 0, total);
}

}  // namespace scryva
