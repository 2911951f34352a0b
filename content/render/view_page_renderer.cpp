#include "content/render/view_page_renderer.h"

namespace scryva {

ViewPageRenderer::ViewPageRenderer(PaintProgressSink& sink, RenderNotifier& notifier,
                                   RenderContext& render, uint32_t start_count, int32_t run,
                                   const ContentScope* resources,
                                   const ChunkedSequence<ContentRange>* ranges)
    : PageRenderer(render, run, resources, notifier, ranges),
      sink_(sink),
      start_count_(start_count),
      target_(*render.painter) {}

void ViewPageRenderer::ReportPaintedArea(const IntRect& area) {
  // Nothing painted since the last report: nothing to redraw.
  if (RectIsEmpty(area)) return;
  sink_.OnPaintProgress(start_count_ + Position().operator_count, area, target_);
}

}  // namespace scryva
