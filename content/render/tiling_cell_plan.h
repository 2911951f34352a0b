#pragma once
// Whether a tiling pattern's cell is rendered once into an oversampled raster and repeated,
// or every tile is rendered where it lands, and the geometry of that raster.

#include <cstdint>

#include "raster/repeating_image_source.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

// Raster pixels per device pixel along each side of a pre-rendered cell.
inline constexpr double kPatternCellOversampling = 2.0;
// Pixel channels (pixels times channels per pixel) a pre-rendered cell may take.
inline constexpr int64_t kPatternCellChannelLimit = 12000000;

struct TilingCellPlan {
  bool prerendered = false;
  // The raster: width x height pixels holding one step of the lattice, the step rectangle
  // {BBox.x0, BBox.y0, BBox.x0 + |XStep|, BBox.y0 + |YStep|} scaled onto it, so that the
  // lattice repeats with the raster's size exactly.
  int32_t width = 0;
  int32_t height = 0;
  // Pattern space to raster pixels, and raster pixels to the device.
  FixedMatrix pattern_to_raster;
  AffineMap raster_to_device;
  // How many copies along each axis reach into the step rectangle: a BBox wider than the step
  // overlaps the next cells, and those copies are drawn into the raster too.
  int64_t copies_x = 1;
  int64_t copies_y = 1;
  // Filtered unless the cell is below a device pixel a side: its raster, raised to the least
  // size, would be reduced so strongly that a filter read thousands of raster pixels for
  // every device pixel.
  bool filtered = false;
};

// The plan for a cell of `box` (normalised, not empty) with steps `step_x`, `step_y` (their
// magnitudes, not zero) drawn by `pattern_to_device`, the raster holding `channels` bytes per
// pixel. Not pre-rendered when the raster would exceed the channel limit or its placement does
// not fit 16.16.
TilingCellPlan PlanPatternCellRaster(const FixedRect& box, double step_x, double step_y,
                                     const FixedMatrix& pattern_to_device, int32_t channels);

// Replaces the channel limit (kPatternCellChannelLimit unless changed) and returns the one it
// replaces: tests lower it to compare the two ways of drawing.
int64_t SetPatternCellChannelLimit(int64_t limit);

}  // namespace scryva
