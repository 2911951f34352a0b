#pragma once
// Type 3 fonts: each glyph is a content procedure ("CharProcs") drawn in glyph space and
// mapped to text space by the font's "FontMatrix".

#include <cstdint>

#include "fonts/font_resources.h"
#include "fonts/pdf_font.h"
#include "pdf/objects/optional_object.h"

namespace scryva {

class ContentConsumer;
class Type3GlyphRenderer;

// Codes map to glyph values through the simple-font encoding routines: the 1-based position
// of the glyph's CharProcs entry (in the dictionary's own order), 0 for none. A font whose
// every procedure declares its box with "d1" and draws without error on a test run gets a
// Type3FontProgram, so its glyphs are cached as coverage bitmaps and painted in the fill
// colour; any other font has its glyph bounds unknown and its glyphs are run as procedures,
// one at a time, painting their own colours. A font without Resources of its own has its
// test run with none: a procedure that names a font, an image or any other resource fails
// it, and runs with the page's resources instead.
class Type3Font final : public PdfFont {
 public:
  // Runtime code 2 for a missing or malformed CharProcs, FontMatrix, Encoding, Widths,
  // FirstChar or LastChar, or a CharProcs value that is not a stream. Cancellation during the
  // test run passes on. `renderer` draws the procedures; it outlives every font.
  Type3Font(const PdfObject& dictionary, const FontResources& resources,
            const Type3GlyphRenderer& renderer);
  ~Type3Font() override;

  bool IsType3() const override { return true; }
  bool GlyphBoundsUnknown() const override { return bounds_unknown_; }
  void GlyphBoxOffsets(const FixedMatrix& m, FixedPoint& top, FixedPoint& bottom) const override;
  FixedRect BoundingBox() const override { return text_box_; }
  FontProgramHandle Program() const override { return program_; }
  size_t MemorySize() const override;

  // The slot of the base cannot reach a consumer; text showing calls the form below.
  using PdfFont::RunGlyphProc;
  // Replays glyph `glyph`'s procedure into `consumer` as a nested list (in a copy of its
  // state), its names looked up in the font's Resources or else in `inherited`. Glyph 0 does
  // nothing; runtime code 2 when the glyph's entry is not a stream.
  void RunGlyphProc(ContentConsumer& consumer, uint32_t glyph,
                    const OptionalObject& inherited) const;

  const FixedMatrix& FontMatrix() const { return font_matrix_; }
  uint32_t GlyphCount() const { return entry_count_; }
  const FixedRect& GlyphSpaceBox() const { return glyph_box_; }
  const FontResources& Resources() const { return resources_; }
  const Type3GlyphRenderer& GlyphRenderer() const { return *renderer_; }
  // The font's own "Resources", when it has them (runtime code 2 when not a dictionary).
  OptionalObject FontResourcesEntry() const;
  // The procedure of glyph value `glyph` (1-based); runtime code 2 when it is not a stream.
  PdfObject GlyphProcedure(uint32_t glyph) const;

 private:
  void BuildCodeMap();
  void MeasureGlyphBoxes();
  void TestRunProcedures();

  FontResources resources_;
  const Type3GlyphRenderer* renderer_;
  PdfObject char_procs_;
  uint32_t entry_count_ = 0;
  FixedMatrix font_matrix_;
  FontProgramHandle program_;
  bool bounds_unknown_ = false;
  FixedRect glyph_box_;
  FixedRect text_box_;
};

// Whether a procedure's head declares its box: six numbers followed by "d1". Sets `wx` to the
// first number and `box` to the last four (unordered) when it does.
bool ParseGlyphHead(const PdfObject& procedure, Fixed& wx, FixedRect& box);

}  // namespace scryva
