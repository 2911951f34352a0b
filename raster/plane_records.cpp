#include "raster/plane_records.h"

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

namespace {

// A step times a coordinate difference, both taken in 64 bits; 0 for a zero step whatever the
// difference, so that the unbounded origin of a constant plane never enters the arithmetic.
ptrdiff_t StepOffset(int32_t step, int32_t coordinate, int32_t origin) {
  if (step == 0) return 0;
  return static_cast<ptrdiff_t>(int64_t{step} * (int64_t{coordinate} - origin));
}

}  // namespace

PlaneDescriptor OpaquePlane() {
  return {const_cast<uint8_t*>(&kOpaqueByte), &kUnboundedIntRect, &kZeroPlaneSteps};
}

PlaneDescriptor ZeroPlane() {
  return {const_cast<uint8_t*>(&kZeroByte), &kUnboundedIntRect, &kZeroPlaneSteps};
}

bool ReadsOpaquePlane(const PlaneCursor* cursor) {
  return cursor != nullptr && cursor->data == &kOpaqueByte;
}

bool ReadsZeroPlane(const PlaneCursor* cursor) {
  return cursor != nullptr && cursor->data == &kZeroByte;
}

uint8_t* PlanePixelAddress(const PlaneDescriptor& plane, int32_t x, int32_t y) {
  const PlaneSteps& steps = *plane.steps;
  return plane.data + StepOffset(steps.row_stride, y, plane.origin->y0) +
         StepOffset(steps.pixel_step, x, plane.origin->x0);
}

uint8_t* CursorRowAddress(const PlaneCursor& cursor, int32_t y) {
  return cursor.data + StepOffset(cursor.steps->row_stride, y, cursor.origin->y0);
}

uint8_t* CursorColumnAddress(const PlaneCursor& cursor, int32_t x) {
  return cursor.row + StepOffset(cursor.steps->pixel_step, x, cursor.origin->x0);
}

PlaneCursor* MakePlaneCursorOnArena(Arena& arena, const PlaneDescriptor* descriptor) {
  if (descriptor == nullptr) return nullptr;
  return arena.New<PlaneCursor>(PlaneCursor{descriptor->data, descriptor->data,
                                            descriptor->origin, descriptor->steps});
}

PlaneCursor* MakePlaneCursor(EngineContext& ctx, const PlaneDescriptor* descriptor) {
  return MakePlaneCursorOnArena(ctx.CurrentTask().TransientArena(), descriptor);
}

}  // namespace scryva
