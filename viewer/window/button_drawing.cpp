#include "viewer/host/drawing_target.h"
#include "viewer/host/host_window.h"
#include "viewer/session/application_entry.h"
#include "viewer/session/button_image.h"
#include "viewer/session/drawing_target_scope.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/window/window_operations.h"

namespace scryva {
namespace {

// The normal or pressed image at the record's scale.
void DrawOrdinaryButton(DrawingTarget& target, const ButtonImage& image, int32_t state) {
  const OffscreenBitmap* bitmap = state == 1 ? image.pressed : image.normal;
  if (bitmap == nullptr) return;
  const int32_t w = image.width;
  const int32_t h = image.height;
  const int32_t s = image.scale;
  if (s == 1) {
    target.Copy(*bitmap, 0, 0, {0, 0, w, h});
  } else {
    target.StretchCopy(*bitmap, 0, 0, w, h, 0, 0, w * s, h * s);
  }
}

// The pane toggle shows its whole image while the pane is open; while it is closed the strip
// is only 7 units high and shows the image's lower rows, so the arrow stays visible.
void DrawPaneToggle(DrawingTarget& target, const ButtonImage& image, bool pane_shown) {
  const OffscreenBitmap* bitmap = image.normal;
  if (bitmap == nullptr) return;
  const int32_t w = image.width;
  const int32_t h = image.height;
  const int32_t s = image.scale;
  int32_t destination_height = h * s;
  int32_t source_row = 0;
  if (!pane_shown) {
    destination_height = 7 * s;
    source_row = s == 1 ? h - 7 * s : h - (h * 7 * s) / (12 * s);
  }
  if (s == 1) {
    target.Copy(*bitmap, 0, source_row, {0, 0, w, destination_height});
  } else {
    target.StretchCopy(*bitmap, 0, source_row, w, h, 0, 0, w * s, destination_height);
  }
}

}  // namespace

int32_t ViewerDrawButton(ViewerContext& context, HostWindow* window, int32_t state) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] {
    if (window == nullptr) return;
    const ButtonImage* image = window->ViewerButtonImage();
    if (image == nullptr) return;
    DrawingTargetScope scope(session, window, 1);
    if (DrawingTarget* target = scope.Target()) {
      if (window == session.Window(kPaneToggleButton)) {
        DrawPaneToggle(*target, *image, session.pane_shown);
      } else {
        DrawOrdinaryButton(*target, *image, state);
      }
    }
    scope.End();
  });
  return 0;
}

}  // namespace scryva
