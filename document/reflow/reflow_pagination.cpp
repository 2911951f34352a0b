#include "document/reflow/reflow_pagination.h"

#include <algorithm>
#include <cstddef>

#include "document/reflow/glyph_placement_group.h"
#include "document/reflow/reflow_arithmetic.h"
#include "document/reflow/reflow_line_builder.h"
#include "document/reflow/reflowed_page.h"
#include "runtime/heap_vector.h"
#include "runtime/sort_search.h"

namespace scryva {

namespace {

constexpr int64_t kTouchDistance = int64_t{16} * kFixedOne;

int64_t Distance(Fixed a, Fixed b) {
  const int64_t d = int64_t{a} - b;
  return d < 0 ? -d : d;
}

// The whole number of `step`s (positive) that covers `distance` (positive).
int64_t StepsCovering(int64_t distance, int64_t step) { return (distance + step - 1) / step; }

// Screens from the top: a line whose bottom falls below the boundary moves down so that its
// top lies on it, unless it is taller than a screen; the boundary then steps below the line.
// Returns the page's new height.
int64_t ShiftTopDown(HeapVector<LineRecord*>& records, int64_t screen, int64_t height) {
  int64_t shift = 0;
  int64_t boundary = -screen;
  int64_t lowest_shift = 0;
  for (LineRecord* r : records) {
    const int64_t bottom = r->top + shift - r->height;
    if (bottom < boundary) {
      if (r->height <= screen) {
        shift = boundary - r->top;
        boundary -= screen;
      } else {
        boundary -= screen * StepsCovering(boundary - bottom, screen);
      }
    }
    r->shift = shift;
    lowest_shift = std::min(lowest_shift, shift);
  }
  const LineRecord& last = *records.Back();
  // Content below the last line's band (descents, the paragraph gap) moves with the deepest
  // shift, so the height keeps covering it.
  return std::max(-(last.top - last.height + last.shift), height - lowest_shift);
}

// Screens from the bottom, mirrored; afterwards the whole column moves down by `lift`, the
// whole screens that bring the first line's top under the column's top. Returns the page's
// new height.
int64_t ShiftBottomUp(HeapVector<LineRecord*>& records, int64_t screen, int64_t height,
                      int64_t& lift) {
  int64_t shift = 0;
  int64_t boundary = screen - height;
  for (size_t i = records.Size(); i-- > 0;) {
    LineRecord* r = records[i];
    const int64_t top = shift + r->top;
    if (boundary < top) {
      if (r->height <= screen) {
        shift = boundary + r->height - r->top;
        boundary += screen;
      } else {
        boundary += screen * StepsCovering(top - boundary, screen);
      }
    }
    r->shift = shift;
  }
  const LineRecord& first = *records[0];
  const int64_t overhang = first.shift + first.top;
  lift = overhang > 0 ? screen * StepsCovering(overhang, screen) : 0;
  return height + lift;
}

// Moves every group element's content by its line's shift less `lift`, and every link box with
// it.
void MoveLines(ReflowedPage& page, const HeapVector<LineRecord*>& records, int64_t lift) {
  HeapVector<GroupElement*> elements(page.Context(), page.group_elements.Count());
  for (GroupElement* e : page.group_elements) elements.PushBack(e);
  const size_t count = elements.Size();
  const auto shift = [&](size_t index, int64_t dy, size_t from, size_t to) {
    if (index < count && dy != 0) elements[index]->ShiftLines(ClampToFixed(dy), from, to);
  };
  const auto shift_whole = [&](size_t index, int64_t dy) {
    if (index < count) shift(index, dy, 0, elements[index]->EntryCount());
  };
  const auto shift_from = [&](size_t index, int64_t dy, size_t from) {
    if (index < count) shift(index, dy, from, elements[index]->EntryCount());
  };

  // Content before the first line moves with the column as a whole.
  const LineRecord& first = *records[0];
  for (size_t e = 0; e < std::min(first.element_index, count); ++e) shift_whole(e, -lift);
  if (first.entry_index != 0) shift(first.element_index, -lift, 0, first.entry_index);
  for (ReflowLinkRecord* link : page.link_records) {
    if (link != nullptr) ShiftLinkBoxes(*link, ClampToFixed(-lift), -1);
  }

  for (size_t i = 0; i < records.Size(); ++i) {
    const LineRecord& r = *records[i];
    const int64_t d = r.shift - lift;
    if (i + 1 == records.Size()) {
      shift_from(r.element_index, d, r.entry_index);
      for (size_t e = r.element_index + 1; e < count; ++e) shift_whole(e, d);
    } else {
      const LineRecord& next = *records[i + 1];
      if (next.element_index == r.element_index) {
        shift(r.element_index, d, r.entry_index, next.entry_index);
      } else {
        shift_from(r.element_index, d, r.entry_index);
        for (size_t e = r.element_index + 1; e < std::min(next.element_index, count); ++e) {
          shift_whole(e, d);
        }
        if (next.entry_index != 0) shift(next.element_index, d, 0, next.entry_index);
      }
    }
    for (ReflowLinkRecord* link : page.link_records) {
      if (link != nullptr) ShiftLinkBoxes(*link, ClampToFixed(d), static_cast<int32_t>(i));
    }
  }
}

int CompareGroupsByFirstPosition(const ContentRange& a, const ContentRange& b) {
  return CompareSixPartKeys(a.low.Key(), b.low.Key());
}

void SortGroups(ReflowedPage& page) {
  if (page.groups.Count() < 2) return;
  HeapVector<ContentRange> sorted(page.Context(), page.groups.Count());
  for (const ContentRange& group : page.groups) sorted.PushBack(group);
  SortArray(sorted.Data(), sorted.Size(), CompareGroupsByFirstPosition);
  size_t i = 0;
  for (ContentRange& group : page.groups) group = sorted[i++];
}

}  // namespace

void PaginateReflowedPage(ReflowedPage& page) {
  const int64_t screen_height = page.Placement().reflow_height;
  if (screen_height == 0 || page.line_records.IsEmpty()) return;
  HeapVector<LineRecord*> records(page.Context(), page.line_records.Count());
  for (LineRecord& r : page.line_records) records.PushBack(&r);
  int64_t lift = 0;
  const int64_t height =
      screen_height > 0 ? ShiftTopDown(records, screen_height, page.height)
                        : ShiftBottomUp(records, -screen_height, page.height, lift);
  MoveLines(page, records, lift);
  page.line_records.Clear();
  page.height = static_cast<Fixed>(std::clamp<int64_t>(height, 0, kFixedMax));
}

void ShiftLinkBoxes(ReflowLinkRecord& link, Fixed dy, int32_t line_index) {
  if (dy == 0) return;
  for (size_t i = 0; i < link.boxes.Size() && i < link.line_indexes.Size(); ++i) {
    if (link.line_indexes[i] == line_index) link.boxes[i] = OffsetRectSymmetric(link.boxes[i], 0, dy);
  }
}

void MergeLinkBoxes(ReflowLinkRecord& link) {
  link.line_indexes.Clear();
  ArenaVector<FixedRect>& boxes = link.boxes;
  // A merged box is wider or taller than either part, so it may now touch the box kept before
  // it: passes repeat until one merges nothing.
  for (bool merged = true; merged && boxes.Size() >= 2;) {
    merged = false;
    size_t kept = 0;
    for (size_t q = 1; q < boxes.Size(); ++q) {
      const FixedRect& p = boxes[kept];
      const FixedRect& next = boxes[q];
      const bool side_by_side = LinkBoxesSideBySide(p, next);
      // The column's y grows upward: the next box lies below, its top against p's bottom.
      const bool stacked = p.x0 == next.x0 && p.x1 == next.x1 &&
                           Distance(p.y0, next.y1) < kTouchDistance;
      if (side_by_side || stacked) {
        boxes[kept] = {std::min(p.x0, next.x0), std::min(p.y0, next.y0), std::max(p.x1, next.x1),
                       std::max(p.y1, next.y1)};
        merged = true;
      } else {
        boxes[++kept] = next;
      }
    }
    boxes.EraseRange(kept + 1, boxes.Size());
  }
}

void FinishReflowLayout(ReflowedPage& page) {
  int64_t height = page.height;
  while (!page.layout_items.IsEmpty()) {
    ReflowLineBuilder* item = page.layout_items.Back();
    item->Finish();
    height = std::max(height, -int64_t{item->Depth()});
    page.layout_items.PopBack();
  }
  page.height = static_cast<Fixed>(std::clamp<int64_t>(height, 0, kFixedMax));
  PaginateReflowedPage(page);
  for (ReflowLinkRecord* link : page.link_records) {
    if (link != nullptr) MergeLinkBoxes(*link);
  }
  for (GroupElement* e : page.group_elements) e->Finish();
  for (GroupElement* e : page.group_elements) e->CopyFromPrevious();
  for (GroupElement* e : page.group_elements) e->Publish();
  page.group_elements.Clear();
  SortGroups(page);
  // The builder, its elements and the group elements go; the groups and their moves stay.
  page.LayoutArena().Clear();
}

}  // namespace scryva
