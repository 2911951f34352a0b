#pragma once
// One shown string as the text capture sees it: how many of its codes are blank before, in
// and after its visible part, its first and last characters and scripts, the baseline of its
// visible part and its box in the text direction. And the signature that recognises a string
// drawn twice at one place (fake bold, shadows).

#include <cstdint>
#include <span>

#include "content/text/glyph_run.h"
#include "document/text/direction_box.h"
#include "fonts/cmap/code_mapping.h"
#include "runtime/fixed_point.h"
#include "runtime/fixed_rect.h"

namespace scryva {

inline constexpr uint32_t kScriptCjk = 1;
inline constexpr uint32_t kScriptHiragana = 2;
inline constexpr uint32_t kScriptKatakana = 4;
// The run holds letters of a right-to-left script: its glyphs, drawn left to right, are read
// back in logical order.
inline constexpr uint32_t kScriptRightToLeft = 8;

struct CapturedRun {
  uint32_t codes_before = 0;
  uint32_t word_codes = 0;
  uint32_t codes_after = 0;
  // Control characters inside the visible part (of every visible code after the first).
  uint32_t control_chars = 0;
  // 'a' for both when the map has no Unicode; 0 until a visible code is seen otherwise.
  uint32_t first_char = 0;
  uint32_t last_char = 0;
  bool ends_in_bullet = false;
  bool has_unicode = false;
  uint32_t script_flags = 0;
  // The baseline of the visible part: origin of its first glyph to the end of its last.
  FixedPoint start;
  FixedPoint end;
  uint32_t glyph_count = 0;
  uint32_t operator_index = 0;
  uint32_t run_index = 0;
  const GlyphRun* run = nullptr;
  // The device box of the whole glyph run.
  FixedRect rect;
  DirectionBox box;
};

// The UTF-16 units a code maps to.
inline std::span<const uint32_t> CodeUnits(const CodeMappingResult& r) {
  if (r.IsList()) return {r.list_begin, r.list_end};
  return {&r.value, 1};
}
// Decodes the next code at `cursor` (before `end`); the cursor always advances.
CodeMappingResult DecodeNextCode(const CodeMapping& map, const uint8_t*& cursor,
                                 const uint8_t* end);

// The run of segment `segment` of `run`, whose string is [begin, end); `skip` leaves its
// points at 0 and its box empty (a duplicate or a run off the page).
CapturedRun BuildCapturedRun(const GlyphRun& run, uint32_t segment, uint32_t operator_index,
                             const CodeMapping& map, const uint8_t* begin, const uint8_t* end,
                             bool skip);

// The glyph count of segment `segment`.
uint32_t SegmentGlyphCount(const GlyphRun& run, size_t segment);

struct RunSignature {
  static constexpr int kGlyphWords = 16;
  uint32_t glyph_count = 0;
  uint32_t glyphs[kGlyphWords] = {};
  // The unit direction from the first glyph's origin to the end of the last, and that start.
  Fixed dx = 0;
  Fixed dy = 0;
  FixedPoint start;
  // A quarter of the ascent's length.
  Fixed tolerance = 0;
};

RunSignature MakeRunSignature(const GlyphRun& run);
// Same glyphs, parallel directions and starts within the previous run's tolerance.
bool RunSignaturesEqual(const RunSignature& previous, const RunSignature& next);

}  // namespace scryva
