#pragma once
// Where device pixels land in an image: the inverse of the image matrix, planned in 64 bits so
// that images of any size up to 2^31 pixels a side and any matrix keep exact positions.

#include <cstdint>

#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

// One image pixel in the mapping's 32.32 positions and steps.
inline constexpr double kImageStepScale = 4294967296.0;
// Steps below 2^30 image pixels per device pixel: positions and steps stay below 2^62 in 32.32,
// so adding a step per pixel of a 2^31-pixel row cannot overflow once the start is bounded too.
inline constexpr double kMaxImageStep = 1073741824.0;

// Image coordinates (pixels, row 0 at the top) in 32.32 of the centre of device pixel (0, 0),
// and their steps per device column and row.
struct ImageMapping {
  int64_t width = 0;
  int64_t height = 0;
  int64_t u0 = 0;
  int64_t v0 = 0;
  int64_t du_dx = 0;
  int64_t dv_dx = 0;
  int64_t du_dy = 0;
  int64_t dv_dy = 0;
  // The positions (32.32) whose pixels are covered: [cover_u0, cover_u1) x [cover_v0,
  // cover_v1). The whole image unless the samples are a crop or a reduction of a larger one.
  int64_t cover_u0 = 0;
  int64_t cover_v0 = 0;
  int64_t cover_u1 = 0;
  int64_t cover_v1 = 0;
  // The device pixels the transformed image square touches (clipped to 32-bit coordinates).
  IntRect device_bounds;
};

// The matrix from image pixels (row 0 at the top) to device space for a width x height image
// drawn by `unit_to_device` from the unit square. Entries are computed in 64 bits and saturate.
FixedMatrix ImagePixelMatrix(const FixedMatrix& unit_to_device, int64_t width, int64_t height);

// An upright image's matrix (its sides along the device axes, turned a quarter or not) moved
// out to whole pixels: the unit square then covers every pixel the original touches (by more
// than 1/1000 pixel), at least one each way, so that an image paints its edge pixels fully
// and images that abut meet without a seam. Other matrices, and upright ones beyond the
// 16.16 range, come back as they are.
FixedMatrix GridFitImageMatrix(const FixedMatrix& unit_to_device);

// Sets the start (rounded down) and the steps (rounded to nearest) of `out` from image
// coordinates in pixels; the caller has checked that they fit 32.32.
void SetMappingStart(double u0, double v0, double du_dx, double dv_dx, double du_dy,
                     double dv_dy, ImageMapping& out);

// False (nothing to draw) for sizes outside 1..2^31 - 1, a singular matrix, or steps too large
// to step in 32.32.
bool MapImageToDevice(const FixedMatrix& unit_to_device, int64_t width, int64_t height,
                      ImageMapping& out);

}  // namespace scryva
