#include "fonts/font_resources.h"

namespace scryva {

FontProgramHandle CreatePlatformFont(EngineContext& /*ctx*/, int32_t /*ordering*/,
                                     int32_t /*supplement*/, bool /*sans*/, bool /*vertical*/) {
  return FontProgramHandle();
}

}  // namespace scryva
