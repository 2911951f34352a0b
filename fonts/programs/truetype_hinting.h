#pragma once
// The bytecode machine of one TrueType font: set up once per font ("fpgm", "prep", "cvt "
// and the "maxp" limits), once per size (scalers, the scaled CVT, the font program at the
// first size and the CVT program at every size), and run over each glyph's points.

#include <cstdint>
#include <span>
#include <vector>

#include "fonts/hinting/glyph_zone.h"
#include "fonts/hinting/truetype_interpreter.h"
#include "fonts/hinting/truetype_scaling.h"

namespace scryva {

class Arena;
class DataSourceStream;
class TrueTypeFontProgram;

// What happened to the programs so far, for checks and the developer's notes.
struct TrueTypeHintingReport {
  uint32_t font_program_code = kHintingOk;
  uint32_t cvt_program_code = kHintingOk;  // the last size's
  uint32_t glyph_failures = 0;             // glyph programs that failed (the glyph loads unhinted)
  uint32_t last_glyph_code = kHintingOk;
  // Failed glyph programs by code: 0x1100 + i for i below the size, the rest in the last entry.
  uint32_t glyph_failures_by_code[0x40] = {};
};

class TrueTypeHinting {
 public:
  // Reads the programs and the CVT and sizes the tables; the twilight zone lives on `arena`.
  TrueTypeHinting(const TrueTypeFontProgram& program, DataSourceStream& stream, Arena& arena);

  // Prepares `size` when it differs from the last one; false when glyphs at this size load
  // without instructions (a failed font or CVT program, a size below 2 pixels per em).
  bool PrepareSize(const TrueTypeSize& size);

  // Runs a glyph's instructions over `zone` (the node's view of the glyph zone): 0 or the
  // interpreter's code.
  uint32_t RunGlyphProgram(std::span<const uint8_t> code, const GlyphZone& zone, bool measure_scaled);

  // Before a glyph loads: the twilight zone's contour is reset (its coordinates are kept),
  // and the CVT and storage area return to what the CVT program left when an earlier
  // glyph's instructions wrote them.
  void BeginGlyph();

  // Bit 0 of the instruction control flags: glyph programs do not run at this size.
  bool GlyphProgramsOff() const { return (state_.defaults.instruction_control & 1) != 0; }
  const TrueTypeHintingReport& Report() const { return report_; }
  const HintingState& State() const { return state_; }
  size_t MemorySize() const;

 private:
  void ResetTwilightContour();

  HintingState state_;
  std::vector<uint8_t> font_program_;
  std::vector<uint8_t> cvt_program_;
  std::vector<int16_t> cvt_units_;
  std::vector<int32_t> cvt_after_prep_;
  std::vector<int32_t> storage_after_prep_;
  GlyphZone* twilight_ = nullptr;
  uint32_t twilight_points_ = 0;
  bool font_program_done_ = false;
  bool tables_readable_ = true;
  bool have_size_ = false;
  bool size_usable_ = false;
  FixedMatrix size_matrix_;
  TrueTypeHintingReport report_;
};

}  // namespace scryva
