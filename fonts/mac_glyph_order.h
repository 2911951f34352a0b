#pragma once
// The characters of CIDs that are glyph numbers of the standard TrueType (Macintosh) glyph
// order. Word processors write text in the common Windows faces as Identity-H CIDs that are
// the original font's glyph numbers; when they neither embed the font nor give a Unicode map,
// that order (which those faces keep for their first 258 glyphs) is all that tells the
// characters. Drawing and text both read such CIDs here, so that what a substitute draws is
// what search and copy find.

#include <cstdint>
#include <string_view>

namespace scryva {

// The glyphs the order names; CIDs past them have no character by it.
inline constexpr uint16_t kMacOrderGlyphCount = 258;

// The character that glyph `cid` of the standard order stands for; 0 for the control glyphs,
// for names without a character and for every CID past the order's glyphs.
uint32_t MacOrderCharacter(uint32_t cid);

// Whether a CIDFont's BaseFont names a face whose glyph numbers begin in that order (Times New
// Roman, Arial, Courier New and the other core faces of Windows, in any style, written with
// or without spaces and subset prefix). Other faces (Calibri, say) number their glyphs their
// own way, and their CIDs tell nothing.
bool NumbersGlyphsInMacOrder(std::string_view base_font);

}  // namespace scryva
