#pragma once
// The main task's time slices: running the other tasks until a limit.

#include <cstdint>

#include "runtime/deadline.h"
#include "runtime/engine_context.h"
#include "runtime/main_call_message.h"
#include "runtime/queue_item.h"
#include "runtime/try_frame.h"

namespace scryva {

class WorkQueue;

// Runs the queued main-task calls, then, until `until()` holds, gives the processor to the
// other tasks and runs the calls they posted; stops early when no task but the main task can
// run. Does nothing unless the current task is the main task and pumping is allowed (never
// inside a call that the main task runs for a worker). Every error thrown inside, also by the
// calls, is swallowed here: nothing reaches the caller, which is the user interface's loop.
template <class Until>
void RunTasksUntil(EngineContext& ctx, Until&& until) {
  TaskScheduler& scheduler = ctx.Scheduler();
  if (!scheduler.IsOnMainTask() || !scheduler.IsPumpingAllowed()) return;
  TryRun(ctx, [&] {
    RunQueuedMainCalls(ctx);
    while (!until()) {
      scheduler.SwitchTask(nullptr);
      RunQueuedMainCalls(ctx);
      if (scheduler.OnlyMainTaskRunnable()) break;
    }
  });
}

// Until the deadline has passed.
void RunTasksUntilDeadline(EngineContext& ctx, const Deadline& deadline);
// Until `ms` milliseconds from now.
void RunTasksFor(EngineContext& ctx, int32_t ms);
// Until the client reports pending user input, or the deadline has passed.
void RunTasksUntilInputOrDeadline(EngineContext& ctx, const Deadline& deadline);
// Until, in this order: the link's queue has gone away; the queue is idle; the deadline has
// passed.
void RunTasksUntilQueueIdle(EngineContext& ctx, const TargetLink<WorkQueue>& link,
                            const Deadline& deadline);
// Runs the tasks until the queue is idle or the deadline has passed. "PDFViewer" code 2
// (flag 1) when the queue went away meanwhile.
void WaitForQueueIdle(EngineContext& ctx, WorkQueue& queue, const Deadline& deadline);

}  // namespace scryva
