#pragma once
// The page renderer that the viewer drives: it reports each area painted so far, so that the
// page slot can show a long page while it is still being drawn.

#include <cstdint>

#include "content/render/page_renderer.h"

namespace scryva {

class GroupPainter;

// Where painted areas go while a page renders (the viewer's progressive redraw).
class PaintProgressSink {
 public:
  virtual ~PaintProgressSink() = default;
  // `operators`: the operators drawn of the page so far, counted from the page's first run;
  // `area`: device pixels painted since the last call; `target`: the painter that holds them.
  virtual void OnPaintProgress(uint32_t operators, const IntRect& area, GroupPainter& target) = 0;
};

class ViewPageRenderer final : public PageRenderer {
 public:
  // `start_count`: operators drawn by earlier runs of the same page.
  ViewPageRenderer(PaintProgressSink& sink, RenderNotifier& notifier, RenderContext& render,
                   uint32_t start_count, int32_t run, const ContentScope* resources,
                   const ChunkedSequence<ContentRange>* ranges = nullptr);

  void ReportPaintedArea(const IntRect& area) override;

 private:
  PaintProgressSink& sink_;
  uint32_t start_count_;
  GroupPainter& target_;
};

}  // namespace scryva
