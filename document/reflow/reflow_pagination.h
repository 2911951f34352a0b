#pragma once
// The vertical layout that closes a reflowed page: the last line is placed and the column's
// height taken; when the view cuts the column into screens, lines that would straddle a screen
// boundary move to the next screen with their glyph offsets and link boxes; then each link's
// touching boxes merge, text offsets return to their run's frame, shows drawn twice copy the
// placement of the first, and the groups are sorted by content position for the renderer.
//
// Screens are counted from the top (positive screen height) or from the bottom (negative). A
// line at most one screen high never straddles a boundary and never rises over the line
// before it; a taller line stays where it is and the next boundary lies below it. Sums are
// held in 64 bits and moves saturate at the 16.16 range.

#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

class ReflowedPage;
struct ReflowLinkRecord;

// Once every leaf has passed through the layout: finishes the page (see above) and clears its
// layout arena.
void FinishReflowLayout(ReflowedPage& page);

// The pagination step alone: gives every line record its shift, moves the content of each line
// and its link boxes, and empties the line records. Nothing happens when the page is not
// paginated or has no line records.
void PaginateReflowedPage(ReflowedPage& page);

// Moves the boxes of `link` added while line `line_index` was current (-1: before any line) by
// (0, dy), saturating.
void ShiftLinkBoxes(ReflowLinkRecord& link, Fixed dy, int32_t line_index);

// Drops the line indexes and merges each box with the next one while they touch (less than
// 16.0 apart): side by side on one line, or stacked in one column (the next box below).
void MergeLinkBoxes(ReflowLinkRecord& link);

}  // namespace scryva
