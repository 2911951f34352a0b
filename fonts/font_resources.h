#pragma once
// What the font objects take from outside the document: installed font files and the maker
// of substitute programs. Tests point these elsewhere.

#include <span>
#include <string>

#include "fonts/programs/substitution_request.h"

namespace scryva {

inline constexpr char16_t kDefaultSymbolProgramPath[] =
    u"/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf";

using SubstituteProgramFactory = FontProgramHandle (*)(
    EngineContext& ctx, const SubstitutionRequest& request,
    std::span<const uint16_t, kSubstituteGlyphCount> widths);

struct FontResources {
  // The Symbol font's program (fonts-urw-base35); a font named Symbol without it is handled
  // like ZapfDingbats.
  std::u16string symbol_program_path = kDefaultSymbolProgramPath;
  // Makes the programs of the twelve Latin standard fonts and the substitutes.
  SubstituteProgramFactory make_substitute = CreateMultipleMasterFontProgram;
};

}  // namespace scryva
