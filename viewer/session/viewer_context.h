#pragma once
// The one object the application makes for the viewer: the engine context and the session
// that is its client. CreateViewerContext (start/create_viewer_context.h) makes it.

#include <cstdint>
#include <memory>

namespace scryva {

class EngineContext;
class HostWindow;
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

// Null is ignored.
void DeleteViewerContext(ViewerContext* context);
// Tears the session down, then the engine context; frees the context when bit 0 is set.
void DestroyViewerContext(ViewerContext* context, uint32_t flags);

HostWindow* ViewerGetMainWindow(const ViewerContext& context);

}  // namespace scryva
