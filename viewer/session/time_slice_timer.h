#pragma once
// The time-slice timer whose ticks give the engine's tasks their processor time: it exists
// while tasks can run, ticks every 1 ms while the application is active and every 100 ms in
// the background, and each tick runs the tasks for up to 200 ms or until input waits.

#include <cstdint>

#include "viewer/host/host_timer.h"

namespace scryva {

class ViewerContext;
class ViewerSession;

inline constexpr int32_t kForegroundSliceMs = 1;
inline constexpr int32_t kBackgroundSliceMs = 100;
inline constexpr int32_t kTickBudgetMs = 200;

// Clears the slot, then makes a host timer into it (null when the host has none).
void ViewerCreateTimer(ViewerSession& session, int32_t period_ms, void* user_data,
                       HostTimerCallback callback, HostTimer*& slot);
// Nothing when the timer exists.
void StartViewerTimer(ViewerSession& session);
// Nothing when it does not.
void StopViewerTimer(ViewerSession& session);
// Application entry on activation and deactivation: a running timer is made again with the
// new period; without one only the flag changes.
void ViewerSetBackground(ViewerContext& context, bool background);
// The timer's callback.
void TimeSliceTick(ViewerSession& session);
// Application entry on deactivation: evicts every cache entry that may go.
void ViewerTrimCaches(ViewerContext& context);

}  // namespace scryva
