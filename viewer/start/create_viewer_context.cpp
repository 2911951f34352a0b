#include "viewer/start/create_viewer_context.h"

#include <memory>
#include <new>

#include "runtime/engine_context.h"
#include "runtime/task_scheduler.h"
#include "viewer/pages/blank_document_view.h"
#include "viewer/search/text_search.h"
#include "viewer/session/time_slice_timer.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/window/child_window_layout.h"

namespace scryva {
namespace {

// The session stands below the layers that fill its plugs; each starts with the viewer's own
// step, which the application may replace (the rendered view for the blank one).
void PlugInDefaults(ViewerSession& session) {
  session.make_document_view = &MakeBlankDocumentView;
  session.start_text_search = &StartTextSearch;
  session.clear_document_highlight = &ClearSessionHighlight;
  session.lay_out_at_start = &LayOutAtStart;
  session.toggle_bookmark_pane = &ToggleBookmarkPane;
}

}  // namespace

ViewerContext* CreateViewerContext(ViewerHost& host, uint32_t mode_flags,
                                   platform::Services services) {
  std::unique_ptr<ViewerSession> session(new (std::nothrow) ViewerSession(host, mode_flags));
  if (session == nullptr) return nullptr;
  PlugInDefaults(*session);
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

}  // namespace scryva
