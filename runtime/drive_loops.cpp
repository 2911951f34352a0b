#include "runtime/drive_loops.h"

#include "runtime/engine_client.h"
#include "runtime/engine_error.h"
#include "runtime/work_queue.h"

namespace scryva {

void RunTasksUntilDeadline(EngineContext& ctx, const Deadline& deadline) {
  RunTasksUntil(ctx, [&] { return deadline.HasPassed(); });
}

void RunTasksFor(EngineContext& ctx, int32_t ms) {
  RunTasksUntilDeadline(ctx, Deadline(ctx, ms));
}

void RunTasksUntilInputOrDeadline(EngineContext& ctx, const Deadline& deadline) {
  EngineClient* client = ctx.Client();
  RunTasksUntil(ctx, [&] {
    return (client != nullptr && client->IsInputPending()) || deadline.HasPassed();
  });
}

void RunTasksUntilQueueIdle(EngineContext& ctx, const TargetLink<WorkQueue>& link,
                            const Deadline& deadline) {
  RunTasksUntil(ctx, [&] {
    return link.Get() == nullptr || link.Get()->IsIdle() || deadline.HasPassed();
  });
}

void WaitForQueueIdle(EngineContext& ctx, WorkQueue& queue, const Deadline& deadline) {
  TargetLink<WorkQueue> link(queue);
  RunTasksUntilQueueIdle(ctx, link, deadline);
  if (link.Get() == nullptr) ThrowError(ctx, ErrorRecord{kViewerDomain, 2, 1});
}

}  // namespace scryva
