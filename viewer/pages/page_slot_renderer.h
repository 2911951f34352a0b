#pragma once
// Drawing one page view into its surface, as the render jobs call it.

#include <optional>

#include "runtime/fixed_rect.h"

namespace scryva {

class PageView;

class PageSlotRenderer {
 public:
  // Renders the page view's slot as the layout stands; true when the view changed under the
  // render and it must start over. Errors of drawing the page stay inside; a cancel passes.
  virtual bool RenderPageSlot(PageView& view) = 0;

 protected:
  ~PageSlotRenderer() = default;
};

// The start every slot render shares: the page view moves to rendering with its key in the
// current layout, and the visible part of its slot (slot pixels in window orientation, maybe
// empty) becomes the part to draw. Nothing when the page's data is not there yet or the page
// is not laid out.
std::optional<IntRect> BeginPageSlotRender(PageView& view);

}  // namespace scryva
