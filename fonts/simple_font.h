#pragma once
// Fonts with one-byte codes (Type1, MMType1, TrueType dictionaries): the program that draws
// them, the glyph of each code and its advance.

#include <cstdint>

#include "fonts/font_code_map.h"
#include "fonts/font_resources.h"
#include "fonts/sorted_glyph_names.h"
#include "fonts/pdf_font.h"
#include "fonts/standard_fonts.h"
#include "pdf/objects/optional_object.h"

namespace scryva {

// 0.001 as the lexer converts it: LoadWidths reads "Widths" in thousandths of an em then.
inline constexpr Fixed kThousandthsScale = 65;

class SimpleFont final : public OutlineFont {
 public:
  // Builds the font. Runtime code 2 for missing or mistyped entries; a font without a
  // usable program is built with its usable flag clear.
  SimpleFont(const PdfObject& dictionary, const FontResources& resources);

  int32_t StandardIndex() const { return standard_index_; }
  // Where the program came from.
  enum class ProgramSource { kNone, kEmbedded, kStandard, kSubstitute };
  ProgramSource Source() const { return source_; }
  size_t MemorySize() const override;

 private:
  bool LoadEmbeddedProgram(const PdfObject& descriptor);
  bool InstallStandardProgram(const FontResources& resources);
  bool InstallSubstituteProgram(const OptionalObject& descriptor, const FontResources& resources);
  bool SubstituteEncodingAllowed() const;
  void ResolveEncoding(SingleByteCodeMap& map);

  // The font's codes, held inside the font itself, so that a page of many dictionaries does not
  // allocate a second block for each of them.
  SingleByteCodeMap code_map_;
  int32_t standard_index_ = kNonStandardFontIndex;
  ProgramSource source_ = ProgramSource::kNone;
  // The names of a shared program: read and sorted once for every font that draws with it.
  CountedHandle<SortedGlyphNames> shared_names_;
};

// Turns off the grid fitting of a program's glyphs (TrueType glyph programs, charstring stem
// hints) for drawing page text; other programs are left as they are.
void DrawPageTextUnhinted(FontProgram& program);

// The first embedded program ("FontFile", "FontFile2", "FontFile3" in that order) that builds
// and is usable (and, with `require_char_map`, has a character map); empty when none. Sets
// `rejected` when a stream was present but its program refused. TrueType programs come with
// their hinting off.
FontProgramHandle LoadEmbeddedFontProgram(const PdfObject& descriptor, bool require_char_map,
                                          bool& rejected);

// The program of a standard index: 0-11 the installed program, else the substitute made from
// the standard metrics and widths; 12 and 13 the installed Symbol and ZapfDingbats programs;
// none for other indexes or when unavailable. Installed programs are shared by every font
// that names them (see shared_font_program.h).
struct StandardFontProgram {
  FontProgramHandle program;
  bool shared = false;
  // A shared program's glyph names, sorted once (empty for programs without names).
  CountedHandle<SortedGlyphNames> names;
};
StandardFontProgram CreateStandardFontProgram(EngineContext& ctx, const FontResources& resources,
                                              int32_t index);

// The glyph-name path of an encoding: 256 names from "Encoding" (and the program's built-in
// encoding), resolved against the glyph-name list. `program` may be empty.
void MapEncodingToGlyphs(SingleByteCodeMap& map, const char* const* glyph_names,
                         uint32_t name_count, const PdfObject& dictionary,
                         const FontProgramHandle& program, bool symbolic);
// The same through names sorted beforehand.
void MapEncodingToGlyphs(SingleByteCodeMap& map, SortedGlyphNames& glyph_names,
                         const PdfObject& dictionary, const FontProgramHandle& program,
                         bool symbolic);

// Each code's glyph value: the index of its encoding name in the list (a later duplicate
// wins), else the index of ".notdef" (0 when absent).
void ResolveGlyphNames(SingleByteCodeMap& map, Arena& arena, const char* const* glyph_names,
                       uint32_t name_count, const char* const* encoding);

// Widths from "Widths", "FirstChar" and "LastChar"; codes outside get `missing_width`.
// `scale` kThousandthsScale reads thousandths, any other a 16.16 factor.
void LoadWidths(SingleByteCodeMap& map, const PdfObject& dictionary, Fixed missing_width,
                Fixed scale);

// Widths of a standard font: by the glyph names of the program when it has them, else by
// glyph value as standard glyph index (above 229: 0).
void ApplyStandardWidths(SingleByteCodeMap& map, int32_t standard_index,
                         const char* const* glyph_names, uint32_t name_count);

// The same through names sorted beforehand, with their standard indexes.
void ApplyStandardWidths(SingleByteCodeMap& map, int32_t standard_index,
                         const SortedGlyphNames& glyph_names);

// w / 1000 in 16.16 as w x 4294967 >> 16, in 64 bits and saturated.
Fixed ThousandthsToFixed(int64_t w);

}  // namespace scryva
