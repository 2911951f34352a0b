#pragma once
// How one laid-out page (or one reflowed page) maps into device pixels.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pdf/pages/page_run_list.h"
#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"
#include "runtime/heap_vector.h"
#include "viewer/layout/reflow_placement.h"

namespace scryva {

struct PageSlot {
  // The slot's size rests on an estimate: page geometry not read yet, or a reflowed height
  // not known yet. A refresh that may load lays such a layout out again.
  bool provisional = false;
  // Present only for a reflowed page.
  std::optional<ReflowPlacement> placement;
  // The layout's scale.
  Fixed scale = 0;
  // The page's box as laid out (clipped to what the layout's pixels can reach) with its
  // rotation plus the document's; for a reflowed page {0, -height, reflow width, 0}, rotation 0.
  PageGeometry geometry;
  // Page (or reflow) space to the slot's pixels, y down, the slot's top-left corner at (0, 0).
  FixedMatrix matrix;
  int32_t width = 0;
  int32_t height = 0;

  friend bool operator==(const PageSlot&, const PageSlot&) = default;
};

// Every field, by value.
inline void CopyPageSlot(PageSlot& destination, const PageSlot& source) { destination = source; }

// Removes the slots [first, last): the slots from `last` on move down into the gap, and the
// vector ends after the last one moved.
inline void ErasePageSlotRange(HeapVector<PageSlot>& slots, size_t first, size_t last) {
  slots.EraseRange(first, last);
}

}  // namespace scryva
