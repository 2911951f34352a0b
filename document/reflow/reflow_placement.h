#pragma once
// The key of a reflowed page: which page, reflowed to which column and screen, seen in which
// orientation. Two placements that compare equal name the same reflowed page.

#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/key_order.h"

namespace scryva {

struct ReflowPlacement {
  // Zero-based.
  int32_t page = 0;
  // The column's width in page units.
  Fixed reflow_width = 0;
  // The layout's rotation, and the page's own (its rotation plus the document's), in degrees.
  int32_t layout_rotation = 0;
  int32_t page_rotation = 0;
  // The height of one screen in page units in the paginated reflow modes (negative: screens
  // counted from the bottom up); 0 otherwise.
  Fixed reflow_height = 0;
  int32_t reserved = 0;

  constexpr SixIntKey Key() const {
    return {{page, reflow_width, layout_rotation, page_rotation, reflow_height, reserved}};
  }
  friend constexpr bool operator==(const ReflowPlacement&, const ReflowPlacement&) = default;
};

constexpr bool ReflowPlacementEqual(const ReflowPlacement& a, const ReflowPlacement& b) {
  return a == b;
}

// The page first, then the width and the screen height, which change as the view is resized,
// then the rotations.
constexpr int CompareReflowPlacements(const ReflowPlacement& key, const ReflowPlacement& other) {
  return CompareKeySixInts(key.Key(), other.Key());
}

template <>
struct KeyOrder<ReflowPlacement> {
  constexpr int operator()(const ReflowPlacement& key, const ReflowPlacement& other) const {
    return CompareReflowPlacements(key, other);
  }
};

}  // namespace scryva
