#pragma once
// The arrangement of a multi-plane raster (shape, alpha, colour) and the buffer that holds one.

#include <cstdint>

#include "runtime/fixed_rect.h"
#include "raster/plane_records.h"

namespace scryva {

class Arena;
class EngineContext;

// Shape modes: negative or 3+ one byte per channel, 0 none, 1 the opaque plane, 2 one shared
// byte. Alpha modes: negative or 4+ one byte per channel, 0 none, 1 the opaque plane, 2 the
// shape plane itself, 3 one shared byte.
struct PixelLayout {
  PixelLayout() = default;
  PixelLayout(int32_t channels, int32_t shape_mode, int32_t alpha_mode, bool has_color,
              bool constant_in_x, bool constant_in_y);
  // No shape plane, one alpha byte, n colour bytes: the layout of a page buffer.
  static PixelLayout InitColorOnly(int32_t channels);

  int32_t pad = 0;
  int32_t channel_count = 0;
  int32_t bytes_per_pixel = 1;
  bool reverse = true;
  // Always 0: interleaved is the only arrangement built.
  int32_t arrangement = 0;
  bool constant_in_x = false;
  bool constant_in_y = false;
  int32_t shape_mode = 0;
  int32_t alpha_mode = 0;
  bool has_color = false;
};

// Bytes a shape or alpha mode stores per pixel for n colour channels.
int32_t ShapeBytes(int32_t shape_mode, int32_t channels);
int32_t AlphaBytes(int32_t alpha_mode, int32_t channels);

// A multi-plane raster over a device rectangle, planes interleaved in reverse order (B, G, R
// then alpha or shape: the byte order of a 32-bit device-independent bitmap).
class PixelBuffer {
 public:
  // Lays the planes out; a size that overflows 32 bits raises runtime code 1.
  PixelBuffer(EngineContext& ctx, Arena& arena, const IntRect& rect, const PixelLayout& layout,
              bool zero_fill);
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  const IntRect& Rect() const { return rect_; }
  const PixelLayout& Layout() const { return layout_; }
  uint8_t* Data() const { return data_; }
  // What a reader uses: the opaque descriptor for mode 1, the shape plane for alpha mode 2,
  // null for an absent plane.
  const PlaneDescriptor* ShapePlane() const { return read_shape_; }
  const PlaneDescriptor* AlphaPlane() const { return read_alpha_; }
  const PlaneDescriptor* ColorPlane() const { return read_color_; }
  // The planes that have bytes in the buffer (null otherwise).
  const PlaneDescriptor* StoredShape() const { return stored_shape_; }
  const PlaneDescriptor* StoredAlpha() const { return stored_alpha_; }
  const PlaneDescriptor* StoredColor() const { return stored_color_; }

 private:
  void LayoutInterleaved(EngineContext& ctx, bool zero_fill);

  IntRect rect_;
  Arena& arena_;
  PixelLayout layout_;
  uint8_t* data_ = nullptr;
  uint32_t capacity_ = 0;
  const PlaneDescriptor* read_shape_ = nullptr;
  const PlaneDescriptor* read_alpha_ = nullptr;
  const PlaneDescriptor* read_color_ = nullptr;
  const PlaneDescriptor* stored_shape_ = nullptr;
  const PlaneDescriptor* stored_alpha_ = nullptr;
  const PlaneDescriptor* stored_color_ = nullptr;
  PlaneDescriptor opaque_;
  PlaneDescriptor shape_;
  PlaneDescriptor alpha_;
  PlaneDescriptor color_;
  PlaneSteps shape_steps_;
  PlaneSteps alpha_steps_;
  PlaneSteps color_steps_;
};

}  // namespace scryva
