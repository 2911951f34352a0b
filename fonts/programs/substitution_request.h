#pragma once
// Asking for a multiple-master substitute: a program bent to imitate a font that is not
// embedded (and the standard fonts), from its descriptor's metrics and its widths.

#include <cstdint>
#include <span>

#include "fonts/programs/font_program.h"

namespace scryva {

inline constexpr int32_t kSubstituteGlyphCount = 230;

// The font to imitate. flags: the FontDescriptor's Flags (2 serif, 0x10000 all caps,
// 0x20000 small caps); StemV and XHeight 0 when unknown; ItalicAngle in degrees.
struct SubstitutionRequest {
  uint32_t flags = 0;
  uint16_t stem_v = 0;
  uint16_t cap_height = 0;
  uint16_t x_height = 0;
  int16_t italic_angle = 0;
};

// The MultipleMasterFontProgram for `request`, drawing each of the 230 standard glyphs at
// its requested advance (1/1000 em; 0 for glyphs no code uses).
FontProgramHandle CreateMultipleMasterFontProgram(
    EngineContext& ctx, const SubstitutionRequest& request,
    std::span<const uint16_t, kSubstituteGlyphCount> widths);

}  // namespace scryva
