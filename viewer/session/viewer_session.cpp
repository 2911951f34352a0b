#include "viewer/session/viewer_session.h"

#include <algorithm>

#include "runtime/engine_context.h"
#include "runtime/main_task_call.h"
#include "runtime/memory_limits.h"
#include "viewer/host/viewer_host.h"
#include "viewer/session/application_entry.h"

namespace scryva {

ViewerSession::ViewerSession(ViewerHost& viewer_host, uint32_t mode_flags)
    : host(&viewer_host), mode(ViewerModeFlags::FromBits(mode_flags)) {
  for (ButtonImage& image : button_images) image.host = host;
}

ViewerSession::~ViewerSession() { TearDownViewerSession(*this); }

void ViewerSession::Start(EngineContext& engine) {
  ctx = &engine;
  // A host that fails these queries leaves the fixed budgets and the smallest metrics.
  uint64_t budget = 0;
  int32_t dpi = 0;
  RunApplicationEntry(ctx, [&] { budget = host->GetMemoryBudget(); });
  RunApplicationEntry(ctx, [&] { dpi = host->GetScreenDpi(); });
  engine.Accountant().SetLimits(LimitsForHostBudget(budget));
  // A density below one step still gets the smallest metrics, never zero-sized controls.
  const int32_t scale = std::max(dpi / 144 + 1, 1);
  toolbar_height = 20 * scale;
  pane_strip_height = 7 * scale;
  pane_unit = 12 * scale;
}

bool ViewerSession::IsInputPending() {
  if (ctx == nullptr) return host->IsInputPending();
  return CallOnMainTask(*ctx, [&] { return host->IsInputPending(); });
}

namespace {

// Host destruction during tear-down: each runs on its own, so that one failing host call
// does not leave the rest of the windows and images behind.
template <class Body>
void TearDownStep(ViewerSession& session, Body&& body) {
  RunApplicationEntry(session.ctx, [&] {
    if (session.ctx == nullptr) {
      body();
    } else {
      CallOnMainTask(*session.ctx, body);
    }
  });
}

// Which of the host's destroy operations a window goes back through.
enum class WindowKind { kPlain, kButton, kEdit, kTree };

void DestroyWindowSlot(ViewerSession& session, int slot, WindowKind kind) {
  HostWindow* window = std::exchange(session.windows[slot], nullptr);
  if (window == nullptr) return;
  ViewerHost& host = *session.host;
  TearDownStep(session, [&] {
    switch (kind) {
      case WindowKind::kPlain: host.DestroyWindow(window); break;
      case WindowKind::kButton: host.DestroyButtonWindow(window); break;
      case WindowKind::kEdit: host.DestroyEditWindow(window); break;
      case WindowKind::kTree: host.DestroyTreeWindow(window); break;
    }
  });
}

void DestroyTimerSlot(ViewerSession& session, HostTimer*& timer) {
  HostTimer* held = std::exchange(timer, nullptr);
  if (held != nullptr) TearDownStep(session, [&] { session.host->DestroyTimer(held); });
}

}  // namespace

void DestroyViewerWindows(ViewerSession& session) {
  for (int slot = kLaterToolbarButton + 4; slot >= kLaterToolbarButton; --slot) {
    DestroyWindowSlot(session, slot, WindowKind::kButton);
  }
  DestroyWindowSlot(session, kPageNumberEdit, WindowKind::kEdit);
  for (int slot = kFirstToolbarButton + 3; slot >= kFirstToolbarButton; --slot) {
    DestroyWindowSlot(session, slot, WindowKind::kButton);
  }
  DestroyWindowSlot(session, kToolbarStrip, WindowKind::kPlain);
  DestroyWindowSlot(session, kDocumentWindow, WindowKind::kPlain);
  DestroyWindowSlot(session, kPaneToggleButton, WindowKind::kButton);
  DestroyWindowSlot(session, kPaneStrip, WindowKind::kPlain);
  DestroyWindowSlot(session, kBookmarkTree, WindowKind::kTree);
  DestroyWindowSlot(session, kMainWindow, WindowKind::kPlain);
  // Not owned: one of the windows above.
  session.windows[kFocusWindow] = nullptr;
}

void DestroyButtonImage(ButtonImage& image) {
  if (OffscreenBitmap* normal = std::exchange(image.normal, nullptr)) {
    image.host->DestroyOffscreenBitmap(normal);
  }
  if (OffscreenBitmap* pressed = std::exchange(image.pressed, nullptr)) {
    image.host->DestroyOffscreenBitmap(pressed);
  }
}

void TearDownViewerSession(ViewerSession& session) {
  session.search_string.reset();
  session.bookmark_root.Reset();
  DestroyViewerWindows(session);
  session.properties_task.Destroy();
  session.outline_task.Destroy();
  for (int index = kButtonImageCount - 1; index >= 0; --index) {
    TearDownStep(session, [&] { DestroyButtonImage(session.button_images[index]); });
  }
  session.current_path.clear();
  session.pending_path.clear();
  session.search_job.Reset();
  session.document_view.Reset();
  session.pending_document.Reset();
  session.current_document.Reset();
  // A timer left running would call into the session after it is gone.
  DestroyTimerSlot(session, session.start_timer);
  DestroyTimerSlot(session, session.hand_over_timer);
  DestroyTimerSlot(session, session.time_slice_timer);
}

void InstallDocument(OwnedSlot<ViewerDocument>& target, OwnedSlot<ViewerDocument>& source) {
  target.TakeFrom(source);
}

void ReportOpenFailed(ViewerSession& session) {
  session.open_finished = true;
  session.open_succeeded = false;
  session.pending_path.clear();
}

}  // namespace scryva
