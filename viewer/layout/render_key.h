#pragma once
// What a rendering of a page must match to be shown as it is: the reflow placement, the
// orientation, the scale, the page matrix and the box, all in window orientation.

#include <cstdint>
#include <optional>

#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"
#include "viewer/layout/reflow_placement.h"

namespace scryva {

class PageLayout;

struct RenderKey {
  std::optional<ReflowPlacement> placement;
  // The slot's rotation plus the view transform's angle.
  int32_t rotation = 0;
  // The factors in window orientation.
  Fixed x_factor = kFixedOne;
  Fixed y_factor = kFixedOne;
  Fixed scale = 0;
  // The slot matrix turned by the view transform's angle.
  FixedMatrix matrix;
  // The slot's box {0, 0, width, height} turned by the angle.
  IntRect box;
};

// Page n's key in the layout; nothing when the page is not laid out.
std::optional<RenderKey> ComputeRenderKey(const PageLayout& layout, int64_t page);

// The same placement, matrix and box: a rendering for one shows as the other.
bool RenderKeyEqual(const RenderKey& a, const RenderKey& b);
// The same placement, and matrices whose a, b, c, d have pairwise the same signs: a rendering
// for one can be scaled into the other.
bool RenderKeySameOrientation(const RenderKey& a, const RenderKey& b);
// Exactly one key has a placement, or both have different ones.
bool RenderKeyPlacementDiffers(const RenderKey& a, const RenderKey& b);

// A rectangle of a rendering made for `key` (in its pixels) in window pixels under the
// current layout: moved when the key is current, scaled through the two matrices when only
// the orientation is the same; all zero otherwise or when it lies wholly outside the window.
// Runtime code 2 when `key`'s matrix is singular.
IntRect PageRectToWindow(const PageLayout& layout, int64_t page, const RenderKey& key,
                         const IntRect& r);

}  // namespace scryva
