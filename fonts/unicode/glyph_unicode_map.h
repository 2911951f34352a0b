#pragma once
// The characters of a CID TrueType font's codes read back from its own program: each code's
// glyph through the font, and the glyph's character from the program's Unicode character map.
// For Identity-encoded fonts whose collection has no Unicode map of its own (Adobe-Identity)
// and whose ToUnicode stream is missing or silent: Arabic and Urdu subset fonts are often made
// so, and their letters would otherwise be lost to search.

#include <cstdint>
#include <utility>
#include <vector>

#include "fonts/cmap/code_mapping.h"
#include "fonts/pdf_font.h"

namespace scryva {

class TrueTypeFontProgram;

// Two-byte codes with the character each one's glyph stands for (0 where none does).
class GlyphUnicodeMap final : public CodeMapping {
 public:
  // `pairs`: (code, character), sorted by code, characters non-zero.
  explicit GlyphUnicodeMap(std::vector<std::pair<uint16_t, uint32_t>> pairs)
      : pairs_(std::move(pairs)) {}

  CodeMappingResult Lookup(const uint8_t*& cursor, const uint8_t* end,
                           bool* space) const override;
  size_t MemorySize() const override {
    return sizeof(*this) + pairs_.capacity() * sizeof(pairs_[0]);
  }
  bool IsUnicode() const override { return true; }

 private:
  std::vector<std::pair<uint16_t, uint32_t>> pairs_;
};

// For each glyph of the program, the lowest character its Unicode character map (Windows
// Unicode, full repertoire or BMP, else a Unicode-platform subtable; formats 4 and 12) gives
// it, 0 for none; empty when the program has no such map. Runtime code 2 for a map that
// cannot be read.
std::vector<uint32_t> ReadGlyphCharacters(TrueTypeFontProgram& program);

// The map of an embedded CID TrueType font with two-byte codes, or an empty handle when the
// font has no such program or its program gives no character.
CodeMappingHandle BuildGlyphUnicodeMap(EngineContext& ctx, const PdfFont& font);

// The map of a font whose CIDs its substitute reads as glyphs of the Macintosh glyph order
// (a TrueType CID font of a common Windows face with Identity codes, no program of its own and
// no Unicode map; CidCodeMap::ReadsCidsInMacOrder): each CID's character by
// MacOrderCharacter, as the substitute draws it. An empty handle for any other font.
CodeMappingHandle BuildMacOrderUnicodeMap(EngineContext& ctx, const PdfFont& font);

}  // namespace scryva
