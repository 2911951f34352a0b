#pragma once
// Glyphs whose codes read as no text: the font maps them to nothing, or only to control
// characters (a font without a Unicode map whose own cmap reads each code as its number).
// What such a glyph is can only be told from its ink: one that draws is a letter of unknown
// identity, one that draws nothing stands where a space would.

#include <cstddef>
#include <cstdint>
#include <span>

namespace scryva {

class GlyphRun;
class PdfFont;

// C0 and C1 control characters: no text of their own.
bool IsControlCharacter(uint32_t c);
// No unit reads as text: none at all, or control characters only.
bool ReadsAsNoText(std::span<const uint32_t> units);
// A substitute that draws a Type 0 font by its characters draws what they read: a control
// character draws nothing there, whatever the glyph of that number would.
bool DrawsByCharacter(const PdfFont& font);
// Whether the unread glyph at `index` of `run` puts ink on the page (true where the font
// cannot tell).
bool UnreadGlyphDraws(const GlyphRun& run, size_t index);

}  // namespace scryva
