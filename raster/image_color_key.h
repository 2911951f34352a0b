#pragma once
// Colour-key masking: a pixel whose every component lies inside its [min, max] range is
// masked out; all others paint.

#include <cstdint>
#include <span>

#include "raster/image_record.h"

namespace scryva {

// For each of the record's `width` pixels of the packed row (1, 2 or 4-bit samples from the
// high bits first, 8 bits, or 16 bits big-endian) writes 0 when every component lies inside
// its colour-key range, else 255. Ranges compare the samples as stored, before any Decode
// mapping. False (nothing written) when the record has fewer ranges than components, is
// unusable, or either span is too short.
bool ColorKeyMaskRow(const ImageRecord& image, std::span<const uint8_t> packed,
                     std::span<uint8_t> out);

}  // namespace scryva
