#pragma once
// Any deep step of work continued on a fresh stack when the current one is nearly used.

#include "runtime/auxiliary_task.h"
#include "runtime/stack_depth.h"

namespace scryva {

// Runs one call on its own stack for a task whose stack is nearly used.
class ContinuedWorkTask final : public AuxiliaryTask {
 public:
  using Call = void (*)(void* data);

  ContinuedWorkTask(EngineContext& ctx, Call call, void* data, TaskEvent& done)
      : AuxiliaryTask(ctx, done), call_(call), data_(data) {}

  void Run(EngineContext& ctx) override {
    RunAndSignal(ctx, [&] { call_(data_); });
  }

 private:
  Call call_;
  void* data_;
};

// Runs `work` in place, or on a continuation stack while the current task waits when
// StackNearLimit holds; its error reaches the caller as if raised in place.
template <typename Work>
void RunWithStackRoom(EngineContext& ctx, Work& work) {
  if (!StackNearLimit(ctx)) {
    work();
    return;
  }
  RunOnAuxiliaryTask<ContinuedWorkTask>(
      ctx, [](ContinuedWorkTask&) {}, [](void* data) { (*static_cast<Work*>(data))(); },
      static_cast<void*>(&work));
}

}  // namespace scryva
