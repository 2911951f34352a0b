#pragma once
// How the bytes of a pixel plane are found: steps, descriptors, cursors, and the two shared
// constant planes that stand for full and empty planes without any buffer.

#include <cstddef>
#include <cstdint>

#include "runtime/fixed_rect.h"

namespace scryva {

class Arena;
class EngineContext;

// Where the components of a plane lie relative to a pixel, and how pixels and rows follow.
struct PlaneSteps {
  // -1: one byte stands for every channel.
  int32_t channel_count = -1;
  // Bytes from the pixel address to the first component.
  int32_t first_offset = 0;
  // Bytes from one component to the next; negative for components stored in reverse.
  int32_t component_step = 0;
  // 0 when the plane is constant in x.
  int32_t pixel_step = 0;
  // 0 when the plane is constant in y.
  int32_t row_stride = 0;
  // Each row of the plane is a run of bytes of its own (no other plane shares the rows).
  bool exclusive_rows = true;
};

// A plane: the byte of pixel (x, y), component k, lies at data + row stride x (y - origin y0)
// + pixel step x (x - origin x0) + first offset + k x component step.
struct PlaneDescriptor {
  uint8_t* data = nullptr;
  const IntRect* origin = nullptr;
  const PlaneSteps* steps = nullptr;
};

// A descriptor being walked by a row loop: `row` is the address of the loop's current row.
struct PlaneCursor {
  uint8_t* row = nullptr;
  uint8_t* data = nullptr;
  const IntRect* origin = nullptr;
  const PlaneSteps* steps = nullptr;
};

// The three planes of a pixel, in this order; null where a plane is absent.
struct PlaneTriple {
  PlaneCursor* shape = nullptr;
  PlaneCursor* alpha = nullptr;
  PlaneCursor* color = nullptr;
};

// The origin of every constant plane: it holds every pixel.
inline constexpr IntRect kUnboundedIntRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
// The steps of every constant plane: one byte read at every pixel, row and channel.
inline constexpr PlaneSteps kZeroPlaneSteps{-1, 0, 0, 0, 0, true};

// The one byte 255 of the opaque plane and the one byte 0 of the zero plane. Code recognises
// the opaque plane by this address, so there is exactly one of each; they are never written.
inline constexpr uint8_t kOpaqueByte = 255;
inline constexpr uint8_t kZeroByte = 0;

// Full and empty planes. The data pointers are const_cast from read-only bytes: planes are
// written only through buffers a painter owns, never through a constant plane.
PlaneDescriptor OpaquePlane();
PlaneDescriptor ZeroPlane();
bool ReadsOpaquePlane(const PlaneCursor* cursor);
bool ReadsZeroPlane(const PlaneCursor* cursor);

// The address of pixel (x, y) of a plane (its first component at first_offset further).
// The differences are taken in 64 bits and zero steps are skipped, so a constant plane, whose
// origin is the unbounded rectangle, is addressed at any column without wrapping.
uint8_t* PlanePixelAddress(const PlaneDescriptor& plane, int32_t x, int32_t y);
uint8_t* CursorRowAddress(const PlaneCursor& cursor, int32_t y);
uint8_t* CursorColumnAddress(const PlaneCursor& cursor, int32_t x);

// A cursor from the arena over a descriptor, its row set to the descriptor's data; null for
// a null descriptor. Arena exhaustion raises runtime code 0.
PlaneCursor* MakePlaneCursorOnArena(Arena& arena, const PlaneDescriptor* descriptor);
// The same on the current task's transient arena.
PlaneCursor* MakePlaneCursor(EngineContext& ctx, const PlaneDescriptor* descriptor);

}  // namespace scryva
