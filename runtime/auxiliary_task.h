#pragma once
// Work continued on a stack of its own. When the current task's stack is nearly used, a
// q ... Q range, a clip or a Type 3 glyph goes on as a task with a fresh stack while the task
// that started it waits; the error it ends with is raised again in the starting task.

#include <cstddef>
#include <optional>
#include <utility>

#include "runtime/arena.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/task_event.h"
#include "runtime/task_handle.h"
#include "runtime/try_frame.h"

namespace scryva {

class AuxiliaryTask : public Task {
 public:
  static constexpr size_t kArenaBlockSize = 4096;
  static constexpr size_t kArenaLargeThreshold = 1024;
  static constexpr size_t kStackSize = 16'384;

  const std::optional<ErrorRecord>& StoredError() const { return error_; }

 protected:
  AuxiliaryTask(EngineContext& ctx, TaskEvent& done)
      : Task(ContinuationTag{}, ctx, kArenaBlockSize, kArenaLargeThreshold, kStackSize),
        done_(done) {}

  // Runs `work` in a try frame over a checkpoint of this task's arena, keeps the error it ends
  // with and wakes the waiting task.
  template <typename Work>
  void RunAndSignal(EngineContext& ctx, Work&& work) {
    error_ = TryRun(ctx, [&] {
      ArenaCheckpoint checkpoint(TransientArena());
      work();
    });
    done_.Set();
  }

 private:
  std::optional<ErrorRecord> error_;
  TaskEvent& done_;
};

// Builds a `T` from `args` and the event it signals, runs it to its end while the calling
// task waits, lets `finish` read its results, destroys it and raises its error again.
template <typename T, typename Finish, typename... Args>
void RunOnAuxiliaryTask(EngineContext& ctx, Finish&& finish, Args&&... args) {
  TaskEvent done(ctx, /*manual_reset=*/true);
  TaskHandle task = MakeTask<T>(ctx, std::forward<Args>(args)..., done);
  task.Start();
  done.Wait();
  auto* finished = static_cast<T*>(task.Get());
  const std::optional<ErrorRecord> error = finished->StoredError();
  finish(*finished);
  task.Destroy();
  if (error) ThrowError(ctx, *error);
}

}  // namespace scryva
