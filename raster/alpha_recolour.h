#pragma once
// Turning a rendered shape into a one-colour paint: what an uncoloured pattern cell draws is
// only its coverage, painted in a colour chosen where the pattern is used.

#include <cstdint>
#include <span>

namespace scryva {

class PixelBuffer;

// Sets every pixel's colour to `colour` times the pixel's alpha (premultiplied), leaving the
// alpha as drawn. `colour` holds one byte per colour channel of the buffer; a buffer without
// colour is left alone, one without stored alpha takes the colour as it is.
void RecolourThroughAlpha(PixelBuffer& buffer, std::span<const uint8_t> colour);

}  // namespace scryva
