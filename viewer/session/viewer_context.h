#pragma once
// The one object the application makes for the viewer: the engine context and the session
// that is its client.

#include <cstdint>
#include <memory>

#include "platform/services.h"

namespace scryva {

class EngineContext;
class HostWindow;
class ViewerHost;
class ViewerSession;

class ViewerContext {
 public:
  ViewerContext(std::unique_ptr<ViewerSession> session, std::unique_ptr<EngineContext> engine);
  ViewerContext(const ViewerContext&) = delete;
  ViewerContext& operator=(const ViewerContext&) = delete;
  // The session first (it still uses the engine), then the engine context.
  ~ViewerContext();

  EngineContext& Engine() const { return *engine_; }
  ViewerSession& Session() const { return *session_; }

 private:
  std::unique_ptr<ViewerSession> session_;
  std::unique_ptr<EngineContext> engine_;
};

// Builds the session over the host, then the engine context over the heap and clock with the
// session as its client, then sets the session's budgets and metrics; starts the time-slice
// timer when a task other than the main task already waits. Null when memory runs out.
// Bits 0 to 3 of the mode flags are kept (ViewerModeFlags).
ViewerContext* CreateViewerContext(ViewerHost& host, uint32_t mode_flags,
                                   platform::Services services);
// Null is ignored.
void DeleteViewerContext(ViewerContext* context);
// Tears the session down, then the engine context; frees the context when bit 0 is set.
void DestroyViewerContext(ViewerContext* context, uint32_t flags);

HostWindow* ViewerGetMainWindow(const ViewerContext& context);

}  // namespace scryva
