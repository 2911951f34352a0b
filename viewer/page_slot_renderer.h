#pragma once
// Drawing one page view into its surface, as the render jobs call it.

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

}  // namespace scryva
