#pragma once
// Fills the column of a reflowed page with layout elements. Elements collect in a pending line
// that remembers its last break point; when an element no longer fits, the pending line is
// placed up to that point and a depth cursor moves down the column (y grows upward, so depth
// is negative). The column is the reflow width less a 5.0 margin on each side, at least 1.0
// wide.
//
// Widths, ascents and descents below 0 count as 0, so the cursor only ever moves down; it stops
// at the bottom of the 16.16 range instead of wrapping, and lines then stack at that limit.
// Sums of widths are held in 64 bits.

#include <cstddef>
#include <cstdint>

#include "document/reflow/layout_element.h"
#include "runtime/arena.h"
#include "runtime/fixed.h"
#include "runtime/heap_vector.h"

namespace scryva {

class ReflowedPage;
struct ReflowPlacement;

inline constexpr Fixed kReflowMargin = 5 * kFixedOne;
// The gap after a paragraph and around a block figure.
inline constexpr Fixed kParagraphGap = 5 * kFixedOne;
// The depth cursor stops here.
inline constexpr Fixed kDepthLimit = kFixedMin;

// The reflow width less both margins, at least 1.0.
Fixed ReflowLineWidth(Fixed reflow_width);

class ReflowLineBuilder {
 public:
  // Elements are kept (by pointer) in `element_arena`, which must outlive the builder.
  ReflowLineBuilder(Arena& element_arena, const ReflowPlacement& placement);

  void AddElement(LayoutElement& element);
  // A figure that occupies a block of its own: the pending line ends as a paragraph, the figure
  // is centred, or scaled down to the line width (and, when the view paginates, to one screen).
  void AddBlockFigure(BlockFigure& figure);
  // Places the whole pending line as the end of a paragraph.
  void Finish();

  Fixed Depth() const { return y_; }
  Arena& ElementArena() { return arena_; }
  // The width of an inserted word space: two thirds of the pending line's mean inner glyph.
  Fixed SpaceWidth() const;
  Fixed LineWidth() const { return line_width_; }

 private:
  bool BreakTest(LayoutElement& element);
  void AppendPending(LayoutElement& element);
  size_t BreakCursor() const;
  void FinishLine(size_t cursor, bool paragraph);
  void PlaceLine(size_t cursor, Fixed line_ascent, Fixed line_descent);
  void MoveDepth(int64_t amount);

  Arena& arena_;
  Fixed line_width_;
  // One screen's height when paginated, else 0.
  Fixed reflow_height_;
  ArenaVector<LayoutElement*> pending_;
  // The pending line may break before this index; 0 when no break was found.
  size_t break_point_ = 0;
  // The pending widths, summed while below the line width.
  int64_t current_width_ = 0;
  Fixed y_ = 0;
  // The largest descent of the last placed line, taken off before the next one.
  Fixed pending_descent_ = 0;
};

// A new line builder for `page`, in its layout arena and on its layout item stack.
ReflowLineBuilder& PushLineBuilder(ReflowedPage& page);

}  // namespace scryva
