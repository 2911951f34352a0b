#include "viewer/session/time_slice_timer.h"

#include "runtime/deadline.h"
#include "runtime/drive_loops.h"
#include "viewer/session/application_entry.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva {
namespace {

void TickCallback(void* user_data) { TimeSliceTick(*static_cast<ViewerSession*>(user_data)); }

int32_t SlicePeriod(bool background) {
  return background ? kBackgroundSliceMs : kForegroundSliceMs;
}

}  // namespace

void ViewerCreateTimer(ViewerSession& session, int32_t period_ms, void* user_data,
                       HostTimerCallback callback, HostTimer*& slot) {
  slot = nullptr;
  HostCallCreateTimer(session.Engine(), session.Host(), period_ms, user_data, callback, slot);
}

void ViewerSession::OnTasksPending() { StartViewerTimer(*this); }

void ViewerSession::OnNoTaskRunnable() { StopViewerTimer(*this); }

void StartViewerTimer(ViewerSession& session) {
  if (session.time_slice_timer != nullptr) return;
  ViewerCreateTimer(session, SlicePeriod(session.background), &session, &TickCallback,
                    session.time_slice_timer);
}

void StopViewerTimer(ViewerSession& session) {
  if (session.time_slice_timer == nullptr) return;
  HostCallDestroyTimer(session.Engine(), session.Host(), session.time_slice_timer);
}

void ViewerSetBackground(ViewerContext& context, bool background) {
  ViewerSession& session = context.Session();
  if (background == session.background) return;
  RunApplicationEntry(session.ctx, [&] {
    if (session.time_slice_timer == nullptr) return;
    HostCallDestroyTimer(session.Engine(), session.Host(), session.time_slice_timer);
    ViewerCreateTimer(session, SlicePeriod(background), &session, &TickCallback,
                      session.time_slice_timer);
  });
  session.background = background;
}

void TimeSliceTick(ViewerSession& session) {
  RunApplicationEntry(session.ctx, [&] {
    EngineContext& ctx = session.Engine();
    RunTasksUntilInputOrDeadline(ctx, Deadline(ctx, kTickBudgetMs));
  });
}

void ViewerTrimCaches(ViewerContext& context) {
  RunApplicationEntry(&context.Engine(),
                      [&] { context.Engine().Caches().PurgeCaches(0, /*rerank=*/true); });
}

}  // namespace scryva
