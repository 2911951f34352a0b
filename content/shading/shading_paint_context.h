#pragma once
// What every shading builder and painter receives: where the paint is needed, the colour space
// it is painted in, and how shading space lies on the device.

#include <cstdint>

#include "raster/color_space.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class EngineContext;

struct ShadingPaintContext {
  EngineContext* ctx = nullptr;
  // Device pixels in which the paint is needed (the painter's extent within the clip); painters
  // produce pixels only inside it.
  IntRect device_area;
  // The render target's colour space: its component count is the destination channel count.
  CountedHandle<ColorSpace> destination;
  // Shading space to device space.
  FixedMatrix matrix;
  int32_t intent = 0;
};

}  // namespace scryva
