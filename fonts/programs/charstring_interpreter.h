#pragma once
// The one interpreter of Type 1 and Type 2 charstrings.

#include <cstdint>
#include <span>

#include "fonts/programs/cff_index.h"
#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"
#include "runtime/heap_vector.h"

namespace scryva {

class CharstringProgram;
class DataSourceStream;
class EngineContext;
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

// A glyph's outline kept as the operators that drew it saw their operands, each operand that a
// blend made as the four terms it weighed: redrawn under other blend weights
// (`ReplayCharstringOutline`), it gives the outline the charstring would, point for point,
// without running the charstring. Subroutine calls and blends are resolved when it is made.
// A glyph whose drawing cannot be kept so (an operand of a blend or a subroutine call that
// is itself blended, an accented character, Type 1 charstrings) leaves it unusable.
class CharstringOutlineRecord {
 public:
  explicit CharstringOutlineRecord(EngineContext& ctx) : words_(ctx) {}
  bool IsUsable() const { return usable_; }
  void SetUnusable() { usable_ = false; }
  std::span<const int32_t> Words() const { return {words_.Data(), words_.Size()}; }
  void Append(int32_t word) { words_.PushBack(word); }

 private:
  HeapVector<int32_t> words_;
  bool usable_ = true;
};

// RunCharstring that also fills `record` (which must be empty) with the glyph's outline.
void RunAndRecordCharstring(CharstringProgram& program, DataSourceStream* stream,
                            GlyphOutlineSink& path, const CharstringLocation& range,
                            const CffFontDict& dict, const FixedMatrix& matrix,
                            CharstringOutlineRecord& record);

// Draws a usable record's outline into `path` as RunCharstring would draw its charstring
// from the origin, under the program's current blend weights, offset and stem hints.
void ReplayCharstringOutline(CharstringProgram& program, GlyphOutlineSink& path,
                             std::span<const int32_t> words, const CffFontDict& dict,
                             const FixedMatrix& matrix);

// The advance width before the charstring sets one.
inline constexpr Fixed kNoCharstringWidth = static_cast<Fixed>(0xFC180000);  // -1000.0

}  // namespace scryva
