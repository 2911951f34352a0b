#include "viewer/session/drawing_target_scope.h"

#include <utility>

#include "runtime/main_task_call.h"
#include "viewer/host/host_window.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_session.h"

namespace scryva {

DrawingTarget* AcquireViewerDrawingTarget(ViewerSession& session, HostWindow* window,
                                          int32_t kind) {
  if (kind == 1) return window != nullptr ? window->AcquireDrawingTarget(1) : nullptr;
  return HostCallAcquireDrawingTarget(session.Engine(), window);
}

DrawingTargetScope::DrawingTargetScope(ViewerSession& session, HostWindow* window, int32_t kind)
    : session_(session), window_(window) {
  target_ = AcquireViewerDrawingTarget(session, window, kind);
}

DrawingTargetScope::~DrawingTargetScope() {
  if (target_ != nullptr) TryRun(session_.Engine(), [&] { End(); });
}

void DrawingTargetScope::End() {
  DrawingTarget* target = std::exchange(target_, nullptr);
  if (target == nullptr || window_ == nullptr) return;
  CallOnMainTask(session_.Engine(), [&] { window_->ReleaseDrawingTarget(target); });
}

}  // namespace scryva
