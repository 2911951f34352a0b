#include "fonts/programs/substitution_request.h"

#include "fonts/programs/multiple_master_font_program.h"
#include "runtime/accounted_memory.h"

namespace scryva {

FontProgramHandle CreateMultipleMasterFontProgram(
    EngineContext& ctx, const SubstitutionRequest& request,
    std::span<const uint16_t, kSubstituteGlyphCount> widths) {
  return FontProgramHandle(ctx, NewAccounted<MultipleMasterFontProgram>(ctx, ctx, request, widths));
}

}  // namespace scryva
