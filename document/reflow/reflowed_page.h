#pragma once
// The reflowed layout of one page for one placement: the groups that move the page's content
// into the column, where each link's text went, the column's height and the turn that shows
// it. The layout is built in two arenas: the first holds what only the build needs (the line
// builder, its elements, the group elements) and is cleared when the layout is finished; the
// second holds what the renderer and the annotation pass read afterwards.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "content/consumer/content_position.h"
#include "document/annotations/reflow_link_boxes.h"
#include "document/reflow/reflow_placement.h"
#include "runtime/arena.h"
#include "runtime/chunked_sequence.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"

namespace scryva {

class EngineContext;
class GroupElement;
class PdfObject;
class ReflowLineBuilder;

// The boxes a link's text occupies in the column, each with the line record that was current
// when it was added (-1 before the first), so that pagination can move it with its line.
// Boxes of a link on one line that the merge joins: the same band, less than 16.0 apart.
inline bool LinkBoxesSideBySide(const FixedRect& a, const FixedRect& b) {
  const int64_t gap = int64_t{a.x1} - b.x0;
  return a.y0 == b.y0 && a.y1 == b.y1 && (gap < 0 ? -gap : gap) < int64_t{16} * kFixedOne;
}

struct ReflowLinkRecord {
  ReflowLinkRecord(Arena& arena, const FixedRect& link_rect)
      : rect(link_rect), boxes(arena), line_indexes(arena) {}

  // A box beside the last one of the same line joins it at once: a link over a long text
  // keeps a box per line, not one per glyph.
  void AppendLinkBox(const FixedRect& box, int32_t line_index) {
    if (!boxes.IsEmpty() && line_indexes.Back() == line_index &&
        LinkBoxesSideBySide(boxes.Back(), box)) {
      FixedRect& last = boxes.Back();
      last = {std::min(last.x0, box.x0), last.y0, std::max(last.x1, box.x1), last.y1};
      return;
    }
    boxes.PushBack(box);
    line_indexes.PushBack(line_index);
  }

  // The annotation's normalised Rect.
  FixedRect rect;
  ArenaVector<FixedRect> boxes;
  // Parallel to `boxes`; dropped once the boxes are merged.
  ArenaVector<int32_t> line_indexes;
};

// A placed line that pagination may move: the group element holding its first glyph or figure,
// the offset entry of that group where the line begins, the line's band in the column (y grows
// upward; depth is negative) and the move pagination gave it. Held in 64 bits: a long column's
// sums leave the 16.16 range.
struct LineRecord {
  size_t element_index = 0;
  size_t entry_index = 0;
  int64_t top = 0;
  int64_t height = 0;
  int64_t shift = 0;
};

// The display matrix of a placement: the layout's turn with the page's own turn undone.
FixedMatrix ReflowDisplayMatrix(const ReflowPlacement& placement);

class ReflowedPage final : public CountedObject, public ReflowLinkBoxes {
  // The context, the placement and the two arenas come first: the sequences below live in the
  // record arena and must be built after it and destroyed before it.
  EngineContext& ctx_;
  ReflowPlacement placement_;
  Arena layout_arena_;
  Arena record_arena_;

 public:
  // `links` has one entry per element of the page's Annots: a link's Rect, nothing for any
  // other annotation.
  ReflowedPage(EngineContext& ctx, const ReflowPlacement& placement,
               std::span<const std::optional<FixedRect>> links);

  EngineContext& Context() const { return ctx_; }
  const ReflowPlacement& Placement() const { return placement_; }
  // Whether the column is cut into screens.
  bool Paginated() const { return placement_.reflow_height != 0; }
  Arena& LayoutArena() { return layout_arena_; }
  Arena& RecordArena() { return record_arena_; }
  // Heap bytes the finished layout keeps.
  size_t RecordBytes() const { return record_arena_.TotalBytes(); }

  // A new line record for the group element at `element_index`, beginning at its offset entry
  // `entry_index`; it becomes the current line.
  void AddLineRecord(size_t element_index, size_t entry_index, int64_t top, int64_t height);
  // Records where the link at `link_index` lies in the column: its rectangle under `matrix`,
  // cut to `box`, when that keeps more than `threshold` of the box's height. Runtime code 2
  // when the index holds no link.
  void AddLinkBox(int32_t link_index, const FixedMatrix& matrix, const FixedRect& box,
                  Fixed threshold);
  // The link record at `position` of Annots; runtime code 2 when there is none.
  ReflowLinkRecord& LinkRecordAt(int32_t position) const;

  std::span<const FixedRect> LinkBoxes(EngineContext& ctx, int32_t position) const override;

  // Layout items: the page's line builder until the layout is finished.
  ChunkedSequence<ReflowLineBuilder*> layout_items;
  // One per stretch of content the layout moves as a piece; sorted by first position once the
  // layout is finished, as the renderer walks them.
  ChunkedSequence<ContentRange> groups;
  // The owners of the groups, in creation order; emptied when the layout is finished.
  ChunkedSequence<GroupElement*> group_elements;
  ChunkedSequence<LineRecord> line_records;
  // One per element of Annots; null for annotations that are not links.
  ChunkedSequence<ReflowLinkRecord*> link_records;
  // The depth of the column below its top.
  Fixed height = 0;
  FixedMatrix display_matrix;
  // The transpose of the display matrix, which undoes a quarter turn.
  FixedMatrix inverse_display_matrix;
  // The analysis fell back to the whole page, or the layout could not be made: the view
  // shows the page unreflowed.
  bool whole_page = false;
  // What the build cost: the leaves laid out and the replays of the content they took.
  uint32_t leaves = 0;
  uint32_t replays = 0;
  int32_t current_line_index = -1;
};

using ReflowedPageHandle = CountedHandle<ReflowedPage>;

// A new reflowed page of `page_dictionary` for `placement`, with its link records read from
// the page's Annots.
ReflowedPageHandle CreateReflowedPage(EngineContext& ctx, const ReflowPlacement& placement,
                                      const PdfObject& page_dictionary);

}  // namespace scryva
