#include "fonts/programs/truetype_standard_data.h"

namespace scryva {

const char* const kMacStandardGlyphNames[258] = {
#include "fonts/data/mac_standard_glyph_names.inc"
};

const uint16_t kWinAnsiUnicode[256] = {
#include "fonts/data/win_ansi_unicode.inc"
};

}  // namespace scryva
