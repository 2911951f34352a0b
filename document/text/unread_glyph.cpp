#include "document/text/unread_glyph.h"

#include <algorithm>

#include "content/text/glyph_ink_box.h"
#include "content/text/glyph_run.h"
#include "fonts/type0_font.h"

namespace scryva {

bool IsControlCharacter(uint32_t c) { return c < 32 || (c >= 127 && c <= 159); }

bool ReadsAsNoText(std::span<const uint32_t> units) {
  return std::all_of(units.begin(), units.end(), IsControlCharacter);
}

bool DrawsByCharacter(const PdfFont& font) {
  const auto* type0 = dynamic_cast<const Type0Font*>(&font);
  return type0 != nullptr &&
         (type0->Source() == Type0Font::ProgramSource::kSubstituteByCharacter ||
          type0->Source() == Type0Font::ProgramSource::kPlatformByCharacter);
}

bool UnreadGlyphDraws(const GlyphRun& run, size_t index) {
  return index < run.Count() && !DrawsByCharacter(run.Font()) && GlyphDrawsInk(run, index);
}

}  // namespace scryva
