#pragma once
// The built-in multiple-master program of a substitute family, shared by every bending of the
// engine, with its glyphs' outlines kept in blendable form: each bending weighs the masters
// its own way, so without them a page of a thousand substitutes would run each glyph's
// charstring once per substitute.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fonts/programs/cff_font_program.h"
#include "runtime/arena.h"
#include "runtime/heap_vector.h"

namespace scryva {

class MasterOutlineProgram final : public CffFontProgram {
 public:
  // Parses the whole font, as CffFontProgram does.
  MasterOutlineProgram(EngineContext& ctx, DataSourceHandle data);

  // Draws `resolved` (one of this program's glyphs) for `bending`, whose blend is in place:
  // the first drawing runs the charstring and keeps its outline, later ones of any bending
  // redraw the kept outline under their own weights.
  void DrawBlended(CharstringProgram& bending, DataSourceStream* stream, GlyphOutlineSink& path,
                   const ResolvedGlyph& resolved, const FixedMatrix& matrix);

  // The parsed font and the kept outlines.
  size_t MemorySize() const override;
  // Charstrings run for bendings so far: one per glyph, plus every drawing of a glyph whose
  // outline could not be kept.
  uint64_t CharstringRuns() const { return charstring_runs_; }

 private:
  enum class OutlineState : uint8_t { kNotDrawn, kKept, kNotKept };
  struct KeptOutline {
    const int32_t* words = nullptr;
    size_t count = 0;
    OutlineState state = OutlineState::kNotDrawn;
  };

  Arena outline_arena_;
  HeapVector<KeptOutline> outlines_;
  uint64_t charstring_runs_ = 0;
};

}  // namespace scryva
