#include "viewer/commands/arrow_steps.h"

#include "viewer/host/viewer_host.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/rendered_document_view.h"
#include "viewer/view/view_scrolling.h"

namespace scryva {
namespace {

enum class Side { kLeft, kUp, kRight, kDown };

void Step(RenderedDocumentView& view, Side side) {
  const int32_t dpi = view.Session().Host().GetScreenDpi();
  ViewState& state = view.State();
  LookAheadMargins& margins = state.render_jobs.margins;
  const int32_t ahead = ArrowStepLookAhead(dpi);
  margins = {};
  const int64_t line = LineStep(dpi);
  switch (side) {
    case Side::kLeft:
      margins.left = ahead;
      ScrollLeft(state, line);
      break;
    case Side::kUp:
      margins.top = ahead;
      ScrollUp(state, line);
      break;
    case Side::kRight:
      margins.right = ahead;
      ScrollRight(state, line);
      break;
    case Side::kDown:
      margins.bottom = ahead;
      ScrollDown(state, line);
      break;
  }
}

}  // namespace

int32_t ArrowStepLookAhead(int32_t dpi) {
  // In 64 bits: a host reporting an absurd density must not overflow the product.
  return static_cast<int32_t>(int64_t{dpi} * 3 / 2);
}

void StepViewLeft(RenderedDocumentView& view) { Step(view, Side::kLeft); }
void StepViewUp(RenderedDocumentView& view) { Step(view, Side::kUp); }
void StepViewRight(RenderedDocumentView& view) { Step(view, Side::kRight); }
void StepViewDown(RenderedDocumentView& view) { Step(view, Side::kDown); }

void StepViewLeftCallback(RenderedDocumentView& view, uint8_t) { StepViewLeft(view); }
void StepViewUpCallback(RenderedDocumentView& view, uint8_t) { StepViewUp(view); }
void StepViewRightCallback(RenderedDocumentView& view, uint8_t) { StepViewRight(view); }
void StepViewDownCallback(RenderedDocumentView& view, uint8_t) { StepViewDown(view); }

}  // namespace scryva
