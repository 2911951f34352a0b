#include "fonts/programs/substitution_request.h"

namespace scryva {

// No built-in multiple-master fonts yet: every request answers "no program", which the font
// objects treat like a font that cannot be substituted.
FontProgramHandle CreateMultipleMasterFontProgram(
    EngineContext& /*ctx*/, const SubstitutionRequest& /*request*/,
    std::span<const uint16_t, kSubstituteGlyphCount> /*widths*/) {
  return FontProgramHandle();
}

}  // namespace scryva
