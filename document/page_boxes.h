#pragma once
// What of a page is shown: its visible box and its rotation.

#include <cstdint>

#include "runtime/fixed_rect.h"

namespace scryva {

class EngineContext;
class PdfObject;

// The box of a page without any MediaBox on its Parent chain: US Letter.
inline constexpr FixedRect kDefaultMediaBox{0, 0, 612 << 16, 792 << 16};

// The page's visible box (its inherited MediaBox, cut to its inherited CropBox when it has
// one; a CropBox wholly outside gives a box of zero width or height) and its rotation in
// degrees clockwise, inherited, reduced to 0..359 (-90 gives 270, 450 gives 90). Rotate may
// be an integer or a real with a whole value. Runtime code 2 for a box that is not an array
// of at least four numbers and for a Rotate of another type or not a multiple of 90; nothing
// is stored then.
void ReadPageBoxes(EngineContext& ctx, const PdfObject& page, FixedRect& box, int32_t& rotation);

}  // namespace scryva
