#pragma once
// Holders of what a drawing selects into the shared device context: each one puts the
// previous selection back (and deletes what it made) when it goes, so that a drawing leaves the
// context as it found it on every path.

#include <cstdint>

#include "platform/fonts/device_context.h"

namespace scryva {

// An object selected into the device context until the holder goes.
class DeviceSelection {
 public:
  DeviceSelection(platform::DeviceContext& device, platform::GraphicsObject object)
      : device_(device), previous_(device.SelectObject(object)) {}
  ~DeviceSelection() {
    if (previous_ != 0) device_.SelectObject(previous_);
  }
  DeviceSelection(const DeviceSelection&) = delete;
  DeviceSelection& operator=(const DeviceSelection&) = delete;

 private:
  platform::DeviceContext& device_;
  platform::GraphicsObject previous_;
};

// A top-down 24-bit surface of (width + 2 margin) x (height + 2 margin) pixels, selected into
// the device context with the drawing origin at (margin, margin) and every byte 0. When the
// platform refuses it the surface has no bits, and the holder selects and deletes nothing.
class GlyphDrawSurface {
 public:
  GlyphDrawSurface(platform::DeviceContext& device, int32_t width, int32_t height,
                   int32_t margin);
  ~GlyphDrawSurface();
  GlyphDrawSurface(const GlyphDrawSurface&) = delete;
  GlyphDrawSurface& operator=(const GlyphDrawSurface&) = delete;

  const uint8_t* Bits() const { return bits_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  size_t RowBytes() const { return row_bytes_; }

 private:
  platform::DeviceContext& device_;
  platform::GraphicsObject bitmap_ = 0;
  platform::GraphicsObject previous_ = 0;
  uint8_t* bits_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  size_t row_bytes_ = 0;
};

}  // namespace scryva
