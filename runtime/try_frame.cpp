#include "runtime/try_frame.h"

#include <new>

#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"

namespace scryva {

TryFrame::TryFrame(EngineContext& ctx)
    : task_(ctx.CurrentTask()),
      previous_(task_.InnermostFrame()),
      saved_serial_(task_.Chain().NextSerial()) {
  task_.SetInnermostFrame(this);
}

TryFrame::~TryFrame() { task_.SetInnermostFrame(previous_); }

void TryFrame::RunCleanups(ErrorRecord& error) {
  for (;;) {
    try {
      task_.Chain().RunFrom(saved_serial_);
      return;
    } catch (const std::exception&) {
      // The guard that threw has already left the chain; the new error replaces the old one
      // and the run continues with the guards after it.
      error = RecordOfCurrentException();
    }
  }
}

ErrorRecord TryFrame::RecordOfCurrentException() {
  try {
    throw;
  } catch (const EngineError& e) {
    return e.Record();
  } catch (const std::bad_alloc&) {
    return RuntimeError(kOutOfMemory);
  } catch (const std::exception&) {
    return RuntimeError(kOutOfRange);
  }
}

}  // namespace scryva
