#pragma once
// Application entries run on the main task and let no error out: the shell's loop has no
// frame to take it, and a failed entry only leaves its work undone.

#include "runtime/engine_context.h"
#include "runtime/try_frame.h"

namespace scryva {

// Runs `body` in a try frame of the context; true when it raised nothing. Without a context
// (before the engine exists) the body runs as it is.
template <class Body>
bool RunApplicationEntry(EngineContext* ctx, Body&& body) {
  if (ctx == nullptr) {
    body();
    return true;
  }
  return !TryRun(*ctx, body).has_value();
}

}  // namespace scryva
