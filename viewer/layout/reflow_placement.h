#pragma once
// The key of a reflowed page: which page, reflowed to which column and screen, seen in which
// orientation. Two slots show the same reflowed page exactly when their placements are equal.

#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

struct ReflowPlacement {
  int32_t page = 0;
  // The column's width in page units.
  Fixed reflow_width = 0;
  // The layout's rotation, and the page's own (its rotation plus the document's), in degrees.
  int32_t layout_rotation = 0;
  int32_t page_rotation = 0;
  // The height of one screen in page units in the paginated reflow modes; 0 otherwise.
  Fixed reflow_height = 0;
  int32_t reserved = 0;

  friend constexpr bool operator==(const ReflowPlacement&, const ReflowPlacement&) = default;
};

constexpr bool ReflowPlacementEqual(const ReflowPlacement& a, const ReflowPlacement& b) {
  return a == b;
}

}  // namespace scryva
