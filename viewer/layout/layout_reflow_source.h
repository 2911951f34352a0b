#pragma once
// What the page layout needs of the reflow, which lives above it: how tall a page reflowed
// for a placement is.
//
// A layout without a source reflows nothing: every page of a reflow mode is shown as in the
// file.

#include <cstdint>

#include "runtime/fixed.h"
#include "viewer/layout/reflow_placement.h"

namespace scryva {

struct ReflowedHeight {
  enum class State {
    kKnown,            // `points` holds the height
    kUnknown,          // not reflowed yet; the slot is provisional
    kNotReflowable,    // the page's text cannot be reflowed: it is shown as in the file
  };
  State state = State::kUnknown;
  // The reflowed page's height in points (16.16).
  Fixed points = 0;
};

class LayoutReflowSource {
 public:
  // The height of the page reflowed for `placement`. With `build` the page may be reflowed
  // now (and only then can it turn out not reflowable); without, only what is known already.
  virtual ReflowedHeight GetReflowedHeight(const ReflowPlacement& placement, bool build) = 0;

 protected:
  ~LayoutReflowSource() = default;
};

}  // namespace scryva
