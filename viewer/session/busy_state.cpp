#include "viewer/session/busy_state.h"

#include <cstdio>

#include "viewer/session/application_entry.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva {

void ViewerBeginBusy(ViewerSession& session, bool keep) {
  EngineContext& ctx = session.Engine();
  HostCallSuspendFullScreen(ctx, session.Host(), true, keep);
  if (session.busy_count++ == 0 && !session.modal_ui) {
    HostCallSetBusyCursor(ctx, session.Host(), true);
  }
}

void ViewerEndBusy(ViewerSession& session, bool keep) {
  if (session.busy_count <= 0) {
    // Below 0 the next begin would leave the arrow and every later period would show the
    // wait cursor inverted; the host's own suspension count must not drift either.
#ifndef NDEBUG
    std::fputs("viewer: busy period ended that was never begun\n", stderr);
#endif
    return;
  }
  EngineContext& ctx = session.Engine();
  HostCallSuspendFullScreen(ctx, session.Host(), false, keep);
  if (--session.busy_count == 0 && !session.modal_ui) {
    HostCallSetBusyCursor(ctx, session.Host(), false);
  }
}

void ViewerBeginModalUi(ViewerContext& context) {
  ViewerSession& session = context.Session();
  session.modal_ui = true;
  RunApplicationEntry(session.ctx, [&] {
    if (session.busy_count > 0) HostCallSetBusyCursor(session.Engine(), session.Host(), false);
  });
}

void ViewerEndModalUi(ViewerContext& context) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] {
    if (session.busy_count > 0) HostCallSetBusyCursor(session.Engine(), session.Host(), true);
  });
  session.modal_ui = false;
}

void EnterSearchMenuMode(ViewerSession& session) {
  if (session.search_mode) return;
  HostCallSetMenuBar(session.Engine(), session.Host(), session.search_menu,
                     session.Window(kMainWindow), 106);
  ViewerBeginBusy(session, false);
  session.search_mode = true;
}

void LeaveSearchMenuMode(ViewerSession& session) {
  if (!session.search_mode) return;
  HostCallSetMenuBar(session.Engine(), session.Host(), session.menu_root,
                     session.Window(kMainWindow), 102);
  ViewerEndBusy(session, false);
  session.search_mode = false;
}

}  // namespace scryva
