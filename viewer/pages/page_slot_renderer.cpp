#include "viewer/pages/page_slot_renderer.h"

#include "runtime/engine_context.h"
#include "runtime/try_frame.h"

#include "viewer/document/page_table.h"
#include "viewer/layout/render_key.h"
#include "viewer/pages/page_view.h"
#include "viewer/pages/view_state.h"

namespace scryva {

namespace {

// Brings the layout up to date from the render's task; a new layout wakes the view's task to
// rebuild its grid over it.
void RelayOut(ViewState& state) {
  const bool was_dirty = state.grid_dirty;
  state.UpdateLayout(false);
  if (state.grid_dirty && !was_dirty && state.Owner() != nullptr) {
    state.Owner()->RequestAttention();
  }
}

}  // namespace

std::optional<IntRect> BeginPageSlotRender(PageView& view) {
  const int32_t page = view.PageIndex();
  // Page views of a document view always belong to its view state.
  ViewState& state = static_cast<ViewState&>(view.Owner());
  if (!state.IsPageAvailable(page)) return std::nullopt;
  view.last_blit_count = 0;
  // The page's exact size may move the slot: the key is taken after the layout has it. A page
  // whose size cannot be read keeps its estimate and still renders (drawing it reports what is
  // wrong and shows what it can); only a cancel or data still to come ends the render here.
  EngineContext& ctx = view.Context();
  const std::optional<ErrorRecord> unread =
      TryRun(ctx, [&] { state.Table().EnsurePageGeometry(page); });
  if (unread && (unread->Is(kRuntimeDomain, kCancelled) || unread->Is(kDataIoDomain, 0))) {
    ThrowError(ctx, *unread);
  }
  RelayOut(state);
  view.SetState(false, kPageViewRendering);
  const std::optional<RenderKey> first = ComputeRenderKey(state.Layout(), page);
  if (!first) return std::nullopt;
  view.key = first;
  // Changing state may have let the view's task move things; the key must survive that.
  RelayOut(state);
  view.SetState(false, kPageViewRenderingRelaid);
  const PageLayout& layout = state.Layout();
  const std::optional<RenderKey> key = ComputeRenderKey(layout, page);
  if (!key || RenderKeyPlacementDiffers(*key, *first)) return std::nullopt;
  view.key = key;
  const IntRect visible = RotateRectQuarterTurn(
      layout.view_transform.angle, layout.VisibleSlotPart(page, &state.render_jobs.margins));
  view.visible_part = visible;
  view.render_area = visible;
  return visible;
}

}  // namespace scryva
