#pragma once
// Deep clip nesting continued on a fresh task stack: every clip replays the rest of its range
// one level deeper, so a page of many clips would otherwise run out of a worker's stack.

#include <cstdint>
#include <optional>

#include "content/consumer/content_consumer.h"
#include "runtime/auxiliary_task.h"

namespace scryva {

class PageRenderer;
class TaskEvent;

// Applies one clip and replays the rest of its range on its own stack for a renderer whose
// task's stack is nearly used. The starting task waits on `done` and then rethrows the error
// the task stored, if any.
class ClipTask final : public AuxiliaryTask {
 public:
  struct Arguments {
    PageRenderer* renderer;
    ReplayCursor* cursor;
    bool visible;
    PathPointPosition first;
    PathPointPosition end;
    int32_t clip_rule;
  };

  ClipTask(EngineContext& ctx, const Arguments& arguments, TaskEvent& done);

  void Run(EngineContext& ctx) override;

 private:
  Arguments arguments_;
};

}  // namespace scryva
