#include "viewer/session/viewer_context.h"

#include "runtime/engine_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva {

ViewerContext::ViewerContext(std::unique_ptr<ViewerSession> session,
                             std::unique_ptr<EngineContext> engine)
    : session_(std::move(session)), engine_(std::move(engine)) {}

ViewerContext::~ViewerContext() {
  session_.reset();
  engine_.reset();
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
