#pragma once
// The one interpreter of Type 1 and Type 2 charstrings.

#include <cstdint>

#include "fonts/programs/cff_index.h"
#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"

namespace scryva {

class CharstringProgram;
class DataSourceStream;
class GlyphOutlineSink;
struct CffFontDict;

// Every glyph may run at most this many operators (subroutine calls and the operators of
// accents included). Ten levels of subroutines that each call the next level many times
// would otherwise multiply into unbounded work; real glyphs run a few hundred.
inline constexpr int32_t kCharstringOperatorBudget = 100000;

// Runs one charstring and appends its outline to `path`: x through the interpreter matrix
// (a and c; its b must be 0), y through the stem hint map built for its d. The outline starts
// at (start_x, start_y) in glyph units. `accent` is set for the two parts of an accented
// character, which may not nest. Runtime code 2 for every malformed charstring, code 4 when
// the task's stack is nearly exhausted. The advance width the charstring set (with
// nominalWidthX, or defaultWidthX) is stored in `advance_width` when given.
void RunCharstring(CharstringProgram& program, DataSourceStream* stream, GlyphOutlineSink& path,
                   const CharstringLocation& range, const CffFontDict& dict,
                   const FixedMatrix& matrix, bool accent, Fixed start_x, Fixed start_y,
                   Fixed* advance_width = nullptr);

// The advance width before the charstring sets one.
inline constexpr Fixed kNoCharstringWidth = static_cast<Fixed>(0xFC180000);  // -1000.0

}  // namespace scryva
