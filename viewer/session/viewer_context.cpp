#include "viewer/session/viewer_context.h"

#include <new>

#include "runtime/engine_context.h"
#include "viewer/session/time_slice_timer.h"
#include "viewer/session/viewer_session.h"

namespace scryva {

ViewerContext::ViewerContext(std::unique_ptr<ViewerSession> session,
                             std::unique_ptr<EngineContext> engine)
    : session_(std::move(session)), engine_(std::move(engine)) {}

ViewerContext::~ViewerContext() {
  session_.reset();
  engine_.reset();
}

ViewerContext* CreateViewerContext(ViewerHost& host, uint32_t mode_flags,
                                   platform::Services services) {
  std::unique_ptr<ViewerSession> session(new (std::nothrow) ViewerSession(host, mode_flags));
  if (session == nullptr) return nullptr;
  std::unique_ptr<EngineContext> engine = EngineContext::Create(session.get(), services);
  if (engine == nullptr) return nullptr;
  ViewerSession& started = *session;
  started.Start(*engine);
  auto* context = new (std::nothrow) ViewerContext(std::move(session), std::move(engine));
  if (context == nullptr) return nullptr;
  TaskScheduler& scheduler = context->Engine().Scheduler();
  if (!scheduler.IsOnMainTask() || !scheduler.OnlyMainTaskRunnable()) StartViewerTimer(started);
  return context;
}

void DeleteViewerContext(ViewerContext* context) {
  if (context != nullptr) DestroyViewerContext(context, 1);
}

void DestroyViewerContext(ViewerContext* context, uint32_t flags) {
  if (context == nullptr) return;
  if ((flags & 1) != 0) {
    delete context;
  } else {
    context->~ViewerContext();
  }
}

HostWindow* ViewerGetMainWindow(const ViewerContext& context) {
  return context.Session().Window(kMainWindow);
}

}  // namespace scryva
