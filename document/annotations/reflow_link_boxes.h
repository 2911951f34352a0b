#pragma once
// Where the links of a page lie in its reflowed layout, as the annotation pass reads them.

#include <cstdint>
#include <span>

#include "runtime/fixed_rect.h"

namespace scryva {

class EngineContext;

// The reflowed layout keeps one record per position of the page's Annots; a link's record
// holds the boxes its text occupies in the reflowed page.
class ReflowLinkBoxes {
 public:
  // The boxes of the link at `position` (counted from 0 over every element of Annots), valid
  // until the layout changes. Runtime code 2 when the layout has no record there.
  virtual std::span<const FixedRect> LinkBoxes(EngineContext& ctx, int32_t position) const = 0;

 protected:
  ~ReflowLinkBoxes() = default;
};

}  // namespace scryva
