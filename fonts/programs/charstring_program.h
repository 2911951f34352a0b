#pragma once
// The font programs whose glyphs are charstrings (CFF, Type 1, multiple master): what the
// charstring interpreter reads through.

#include <cstdint>

#include "fonts/programs/cff_font_dict.h"
#include "fonts/programs/cff_index.h"
#include "fonts/programs/font_program.h"

namespace scryva {

class Arena;
class DataSourceStream;

// The interpreter reads charstrings and subroutines only through these operations, so one
// interpreter serves charstrings held in memory and INDEX entries in the file alike. A
// location is {start, length}; each program chooses what start means. The stream is the one
// DrawGlyph opened on the font data (null for programs that hold their charstrings).
class CharstringProgram : public FontProgram {
 public:
  // Type 1 or Type 2 charstrings.
  int32_t CharstringType() const { return charstring_type_; }
  // Four multiple-master weights, or null; and the horizontal offset of every glyph.
  const Fixed* BlendWeights() const { return blend_weights_; }
  Fixed HorizontalGlyphOffset() const { return glyph_offset_; }
  void SetBlend(const Fixed* weights, Fixed glyph_offset) {
    blend_weights_ = weights;
    glyph_offset_ = glyph_offset;
  }
  // Whether horizontal stems move onto whole device pixels (the default). Page text turns it
  // off: other renderers draw charstring glyphs at their designed heights, and snapped stems
  // made small text visibly heavier and taller than theirs.
  bool StemHintsEnabled() const { return stem_hints_enabled_; }
  void SetStemHintsEnabled(bool enabled) { stem_hints_enabled_ = enabled; }

  virtual const uint8_t* LoadCharstring(DataSourceStream* stream, Arena& arena,
                                        const CharstringLocation& range) = 0;
  virtual const uint8_t* LoadGlobalSubr(DataSourceStream* stream, Arena& arena,
                                        const CharstringLocation& range) = 0;
  virtual const uint8_t* LoadLocalSubr(DataSourceStream* stream, Arena& arena,
                                       const CharstringLocation& range) = 0;
  // Runtime code 2 for an index outside the INDEX or array.
  virtual CharstringLocation CharstringRange(DataSourceStream* stream, uint32_t glyph) = 0;
  virtual CharstringLocation GlobalSubrRange(DataSourceStream* stream, int64_t index) = 0;
  virtual CharstringLocation LocalSubrRange(DataSourceStream* stream, const CffFontDict& dict,
                                            int64_t index) = 0;
  // The glyph of a Standard Encoding code (0 when absent), for accented characters.
  virtual uint32_t StandardCodeToGlyph(int32_t code) = 0;
  virtual uint32_t GlobalSubrCount() const = 0;
  virtual uint32_t LocalSubrCount(const CffFontDict& dict) const { return dict.local_subrs.Count(); }

  // The charstring glyph and font dictionary that a requested glyph number draws; `draw`
  // false when nothing is drawn at all.
  struct ResolvedGlyph {
    uint32_t glyph = 0;
    const CffFontDict* dict = nullptr;
    bool draw = true;
  };
  virtual ResolvedGlyph ResolveGlyph(uint32_t requested) = 0;

  // Runs the glyph's charstring into `path` under the part of `m` that keeps stems upright,
  // and leaves the rest in `residual` (see SplitGlyphMatrix).
  void DrawGlyph(GlyphOutlineSink& path, FixedMatrix& residual, uint32_t glyph,
                 const FixedMatrix& m) override;
  // Draws the resolved glyph's outline into `path` under the interpreter matrix: runs its
  // charstring, unless the program has the outline at hand in another form.
  virtual void DrawResolvedGlyph(DataSourceStream* stream, GlyphOutlineSink& path,
                                 const ResolvedGlyph& resolved, const FixedMatrix& matrix);
  OversamplingPair OversamplingFactors(const FixedMatrix& m) const override {
    return OutlineOversamplingFactors(m);
  }

 protected:
  CharstringProgram(EngineContext& ctx, DataSourceHandle data, int32_t charstring_type)
      : FontProgram(ctx, std::move(data)), charstring_type_(charstring_type) {}

 private:
  int32_t charstring_type_;
  const Fixed* blend_weights_ = nullptr;
  Fixed glyph_offset_ = 0;
  bool stem_hints_enabled_ = true;
};

// Splits a glyph matrix m (translation ignored) into the interpreter's matrix I, which has
// b = 0 and non-negative a and d so that horizontal stems stay horizontal and can be fitted
// to the pixel grid, and a residual R with I followed by R equal to m. R is the identity for
// upright matrices.
struct SplitMatrix {
  FixedMatrix interpreter;
  FixedMatrix residual;
};
SplitMatrix SplitGlyphMatrix(const FixedMatrix& m);

}  // namespace scryva
