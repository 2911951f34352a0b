#pragma once
// What a captured character tells the reflow's line builder: whether it shows, whether it is
// a dash or CJK, whether a line may break after it, and whether it may begin or end a line.
// One item (a glyph) may carry several characters (a ligature): the flags accumulate.

#include <cstdint>

namespace scryva {

struct CaptureCharClass {
  bool visible = false;
  bool dash = false;
  bool cjk = false;
  bool break_after = false;
  bool may_break_before = true;
  bool may_break_after = true;
};

// Sets the flags `c` calls for; never clears one but the two may-break flags. CJK text breaks
// after every character; other text after a word-break character, except the ones that
// stand inside numbers and words ("3.14", "1,000", "12:30", "don't").
void ClassifyCaptureChar(CaptureCharClass& item, uint32_t c);

}  // namespace scryva
