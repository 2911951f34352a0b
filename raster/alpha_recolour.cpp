#include "raster/alpha_recolour.h"

#include <algorithm>

#include "raster/byte_math.h"
#include "raster/pixel_layout.h"

namespace scryva {

void RecolourThroughAlpha(PixelBuffer& buffer, std::span<const uint8_t> colour) {
  const PlaneDescriptor* colour_plane = buffer.StoredColor();
  if (colour_plane == nullptr) return;
  const PlaneDescriptor* alpha_plane = buffer.StoredAlpha();
  const IntRect& r = buffer.Rect();
  const PlaneSteps& cs = *colour_plane->steps;
  const int32_t channels =
      std::min<int32_t>(cs.channel_count < 0 ? 1 : cs.channel_count,
                        static_cast<int32_t>(colour.size()));
  const int32_t width = r.x1 - r.x0;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    uint8_t* c = PlanePixelAddress(*colour_plane, r.x0, y) + cs.first_offset;
    const uint8_t* a = alpha_plane == nullptr
                           ? nullptr
                           : PlanePixelAddress(*alpha_plane, r.x0, y) +
                                 alpha_plane->steps->first_offset;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t alpha = a == nullptr ? 255 : *a;
      for (int32_t k = 0; k < channels; ++k) {
        c[k * cs.component_step] = static_cast<uint8_t>(Div255(alpha * colour[k]));
      }
      c += cs.pixel_step;
      if (a != nullptr) a += alpha_plane->steps->pixel_step;
    }
  }
}

}  // namespace scryva
