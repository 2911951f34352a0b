#include "raster/image_color_key.h"

#include "raster/image_samples.h"

namespace scryva {

bool ColorKeyMaskRow(const ImageRecord& image, std::span<const uint8_t> packed,
                     std::span<uint8_t> out) {
  const size_t pairs = static_cast<size_t>(image.components) * 2;
  if (image.height <= 0 || image.color_key.size() < pairs) return false;
  const int64_t row_bytes =
      ImagePackedRowBytes(image.width, image.bits_per_component, image.components);
  if (row_bytes < 0 || static_cast<int64_t>(packed.size()) < row_bytes ||
      static_cast<int64_t>(out.size()) < image.width) {
    return false;
  }
  const int32_t bits = image.bits_per_component;
  const int64_t components = image.components;
  int64_t sample = 0;
  for (int64_t x = 0; x < image.width; ++x) {
    bool inside = true;
    for (int64_t c = 0; c < components; ++c, ++sample) {
      int64_t value = 0;
      if (bits == 16) {
        value = int64_t{packed[static_cast<size_t>(sample * 2)]} << 8 |
                packed[static_cast<size_t>(sample * 2 + 1)];
      } else if (bits == 8) {
        value = packed[static_cast<size_t>(sample)];
      } else {
        const int64_t bit = sample * bits;
        value = (packed[static_cast<size_t>(bit >> 3)] >> (8 - bits - (bit & 7))) &
                ((1 << bits) - 1);
      }
      const int64_t low = image.color_key[static_cast<size_t>(c * 2)];
      const int64_t high = image.color_key[static_cast<size_t>(c * 2 + 1)];
      if (value < low || value > high) inside = false;
    }
    out[static_cast<size_t>(x)] = inside ? 0 : 255;
  }
  return true;
}

}  // namespace scryva
