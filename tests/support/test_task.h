#pragma once
// Tasks whose work is a function, for tests.

#include <functional>
#include <utility>

#include "runtime/task.h"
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

}  // namespace scryva::testing
