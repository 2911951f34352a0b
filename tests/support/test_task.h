#pragma once
// Tasks whose work is a function, for tests.

#include <functional>
#include <utility>

#include "runtime/task.h"
#include "runtime/engine_context.h"
#include "runtime/task_handle.h"

namespace scryva::testing {

// A worker whose Run calls a function.
class FunctionTask final : public Task {
 public:
  FunctionTask(EngineContext& ctx, std::function<void(EngineContext&)> body,
               size_t stack_size = kStackSize)
      : Task(ctx, 4096, 1024, stack_size), body_(std::move(body)) {}
  void Run(EngineContext& ctx) override { body_(ctx); }

  static constexpr size_t kStackSize = 16'384;

 private:
  std::function<void(EngineContext&)> body_;
};

// Builds a FunctionTask and starts it; it runs when the scheduler reaches it.
inline TaskHandle StartFunctionTask(EngineContext& ctx,
                                    std::function<void(EngineContext&)> body) {
  TaskHandle handle = MakeTask<FunctionTask>(ctx, std::move(body));
  handle.Start();
  return handle;
}

// Runs `body` on a worker beside a second worker that counts its turns until the body has
// ended, and drives both from the main task; answers the turns the second worker had while
// the body ran (0 when the body never gave up the processor).
inline int TurnsOfOtherTaskDuring(EngineContext& ctx, std::function<void(EngineContext&)> body) {
  bool done = false;
  int turns = 0;
  TaskHandle worker = StartFunctionTask(ctx, [&](EngineContext& c) {
    body(c);
    done = true;
  });
  TaskHandle counter = StartFunctionTask(ctx, [&](EngineContext& c) {
    while (!done) {
      ++turns;
      c.Scheduler().SwitchTask();
    }
  });
  while (!ctx.Scheduler().OnlyMainTaskRunnable()) ctx.Scheduler().SwitchTask();
  return turns;
}

}  // namespace scryva::testing
