#pragma once
// One plane of bytes over a rectangle, on a transient arena.

#include <cstdint>

#include "runtime/fixed_rect.h"
#include "raster/plane_records.h"

namespace scryva {

class Arena;
class EngineContext;

// The arrangement of one plane's bytes.
struct PlaneFormat {
  // Pad bytes before the components.
  int32_t first_offset = 0;
  // -1: one value shared by every channel.
  int32_t channel_count = -1;
  int32_t bytes_per_pixel = 1;
  // Components stored last to first (B, G, R).
  bool reverse = true;
  // Each component in a plane of its own instead of interleaved.
  bool planar = false;
  bool constant_in_x = false;
  bool constant_in_y = false;
  bool shared_value = true;
};

// n channels interleaved and reversed: three channels take four bytes with one pad byte in
// front, -1 is one shared byte, any other n takes n bytes.
PlaneFormat InitPlaneFormat(int32_t channels, bool constant_in_x, bool constant_in_y);
// The format of a one-row buffer of n channels (constant in y).
PlaneFormat InitRowPlaneFormat(int32_t channels);

// A plane over a rectangle. The block comes from the arena and goes with its checkpoint.
class PlaneBuffer {
 public:
  explicit PlaneBuffer(Arena& arena) : arena_(&arena) {}

  // Lays the plane out over `rect` in `format`, taking a larger block when the one held is too
  // small. A negative width or height (on an axis that is not constant) and sizes beyond 32
  // bits raise runtime code 1.
  void Allocate(EngineContext& ctx, const IntRect& rect, const PlaneFormat& format,
                bool zero_fill);

  PlaneDescriptor Descriptor() { return {data_, &rect_, &steps_}; }
  const PlaneSteps& Steps() const { return steps_; }
  const IntRect& Rect() const { return rect_; }
  uint8_t* Data() const { return data_; }
  uint32_t Capacity() const { return capacity_; }

 private:
  Arena* arena_;
  uint8_t* data_ = nullptr;
  uint32_t capacity_ = 0;
  PlaneSteps steps_;
  IntRect rect_;
};

}  // namespace scryva
