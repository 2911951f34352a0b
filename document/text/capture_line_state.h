#pragma once
// The line a text capture is assembling: what its runs had in common (Unicode or not,
// matrices, fonts and sizes, scripts), its boxes in the text direction, and where it starts
// and ends in the content. Reset whenever a run cannot join it.

#include <cstdint>

#include "document/text/direction_box.h"
#include "document/text/running_stats.h"
#include "document/text/text_position.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_point.h"
#include "runtime/fixed_rect.h"

namespace scryva {

// The matrices of the line's first run with Unicode: later runs must share their linear part.
struct LineMatrices {
  bool unset = true;
  FixedMatrix user_matrix;
  FixedMatrix text_matrix;
};

// Every field's initial value is its reset value.
struct CaptureLineState {
  void Reset() { *this = CaptureLineState{}; }

  // No run has been taken into the line yet.
  bool line_start = true;
  LineMatrices matrices;
  // Characters of the line: codes less control characters.
  int32_t char_count = 0;
  // The joined boxes of the runs with Unicode; of all runs but ruby; with ruby merged in.
  DirectionBox text_box;
  DirectionBox line_box;
  DirectionBox full_box;
  // The last measured run box, in the joined frame.
  DirectionBox turned_run_box;
  // The box of the last run with Unicode joined to the line: a right-to-left line read in its
  // order steps from it to the left, or right inside a left-to-right stretch.
  DirectionBox last_run_box;
  FixedPoint last_start;
  FixedPoint last_end;
  FixedPoint ascent;
  FixedPoint descent;
  // The last run's text rendering matrix concatenated with its user matrix.
  FixedMatrix glyph_matrix;
  bool vertical = false;
  FixedRect rect;
  FixedPoint first_point;
  LineFontStats fonts;
  uint32_t first_char = 0;
  uint32_t last_char = 0;
  bool ends_in_bullet = false;
  // The mean size of larger letters split off the line start as a drop cap, else 0.
  Fixed drop_cap_size = 0;
  // The first and last content positions of the line's runs. A right-to-left line's runs
  // come in reading order (the strings of one TJ from the right), not in the content's: these
  // bound them in the content's order, so a range from one to the other holds the whole line.
  TextPosition start_position;
  TextPosition last_position;
  // Scratch of the classification, emptied before every run.
  DirectionBox run_box;
  DirectionBox spare_box;
  DirectionBox joined_box;
  DirectionBox joined_full_box;
  bool no_unicode_run = false;
  // Bit 0 CJK, bit 1 hiragana, bit 2 katakana seen.
  uint32_t script_flags = 0;
  // The line was started by a figure (the reflow's capture sets it).
  bool figure_start = false;
  bool no_unicode_line = false;
  // The line's first run had only blank codes.
  bool blank_start = false;
};

// The text box's length per character; 0 at the line start, without characters or text box.
Fixed AverageCharWidth(const CaptureLineState& state);
// An unset record takes the matrices and accepts; an identity user matrix accepts anything;
// otherwise the linear parts of the user matrices must be equal.
bool LineMatricesAccept(CaptureLineState& state, const FixedMatrix& user_matrix,
                        const FixedMatrix& text_matrix);

}  // namespace scryva
