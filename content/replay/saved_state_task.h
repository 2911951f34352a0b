#pragma once
// Deep q nesting continued on a fresh task stack.

#include "runtime/auxiliary_task.h"

namespace scryva {

class ContentConsumer;
class TaskEvent;
struct ReplayCursor;
struct ReplayRange;

// Replays one q ... Q range on its own stack for a task whose stack is nearly used. The
// starting task waits on `done` and then rethrows the error the task stored, if any.
class SavedStateTask final : public AuxiliaryTask {
 public:
  SavedStateTask(EngineContext& ctx, ContentConsumer& consumer, ReplayRange& range,
                 ReplayCursor& cursor, TaskEvent& done);

  void Run(EngineContext& ctx) override;

 private:
  ContentConsumer& consumer_;
  ReplayRange& range_;
  ReplayCursor& cursor_;
};

}  // namespace scryva
