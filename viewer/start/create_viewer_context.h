#pragma once
// Making the viewer: the one place that knows every layer, so that the session at the bottom
// starts with the upper layers' defaults plugged in.

#include <cstdint>

#include "platform/services.h"

namespace scryva {

class ViewerContext;
class ViewerHost;

// Builds the session over the host (its plugs set to the viewer's own steps), then the engine
// context over the heap and clock with the session as its client, then sets the session's
// budgets and metrics; starts the time-slice timer when a task other than the main task
// already waits. Null when memory runs out.
// Bits 0 to 3 of the mode flags are kept (ViewerModeFlags).
ViewerContext* CreateViewerContext(ViewerHost& host, uint32_t mode_flags,
                                   platform::Services services);

}  // namespace scryva
