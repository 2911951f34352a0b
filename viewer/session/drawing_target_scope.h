#pragma once
// A drawing target borrowed from a window for one scope, given back however the scope ends.

#include <cstdint>

namespace scryva {

class DrawingTarget;
class HostWindow;
class ViewerSession;

// Kind 1: inside a paint or an owner-drawn button's draw message, already on the main task;
// kind 0: any time, from any task. Null without a window.
DrawingTarget* AcquireViewerDrawingTarget(ViewerSession& session, HostWindow* window,
                                          int32_t kind);

class DrawingTargetScope {
 public:
  DrawingTargetScope(ViewerSession& session, HostWindow* window, int32_t kind);
  DrawingTargetScope(const DrawingTargetScope&) = delete;
  DrawingTargetScope& operator=(const DrawingTargetScope&) = delete;
  // Gives the target back when End has not; an error of the host is dropped here.
  ~DrawingTargetScope();

  // Null when the window is gone or the host had no memory for a target: draw nothing.
  DrawingTarget* Target() const { return target_; }
  // Gives the target back on the main task (EndDrawingTargetScope).
  void End();

 private:
  ViewerSession& session_;
  HostWindow* window_;
  DrawingTarget* target_ = nullptr;
};

}  // namespace scryva
