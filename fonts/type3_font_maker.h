#pragma once
// Type 3 fonts draw their glyphs by replaying content, so the content layer builds them; the
// font cache reaches that builder through this maker.

#include "fonts/font_resources.h"
#include "fonts/pdf_font.h"

namespace scryva {

// Builds the font object of a Type 3 font dictionary; runtime code 2 for a malformed one.
using Type3FontMaker = CountedHandle<PdfFont> (*)(const PdfObject& dictionary,
                                                  const FontResources& resources);

}  // namespace scryva
