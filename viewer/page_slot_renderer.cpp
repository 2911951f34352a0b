#include "viewer/page_slot_renderer.h"

#include "viewer/layout/render_key.h"
#include "viewer/page_view.h"
#include "viewer/view_state.h"

namespace scryva {

std::optional<IntRect> BeginPageSlotRender(PageView& view) {
  const int32_t page = view.PageIndex();
  // Page views of a document view always belong to its view state.
  ViewState& state = static_cast<ViewState&>(view.Owner());
  if (!state.IsPageAvailable(page)) return std::nullopt;
  view.last_blit_count = 0;
  view.SetState(false, kPageViewRendering);
  const PageLayout& layout = state.Layout();
  const std::optional<RenderKey> key = ComputeRenderKey(layout, page);
  if (!key) return std::nullopt;
  view.key = key;
  view.SetState(false, kPageViewRenderingRelaid);
  const IntRect visible = RotateRectQuarterTurn(
      layout.view_transform.angle, layout.VisibleSlotPart(page, &state.render_jobs.margins));
  view.visible_part = visible;
  view.render_area = visible;
  return visible;
}

}  // namespace scryva
