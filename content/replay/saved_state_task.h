#pragma once
// Deep q nesting continued on a fresh task stack.

#include <optional>

#include "runtime/error_record.h"
#include "runtime/task.h"

namespace scryva {

class ContentConsumer;
class TaskEvent;
struct ReplayCursor;
struct ReplayRange;

// Replays one q ... Q range on its own stack for a task whose stack is nearly used. The
// starting task waits on `done` and then rethrows the error the task stored, if any.
class SavedStateTask final : public Task {
 public:
  SavedStateTask(EngineContext& ctx, ContentConsumer& consumer, ReplayRange& range,
                 ReplayCursor& cursor, TaskEvent& done);

  void Run(EngineContext& ctx) override;
  const std::optional<ErrorRecord>& StoredError() const { return error_; }

  static constexpr size_t kArenaBlockSize = 4096;
  static constexpr size_t kArenaLargeThreshold = 1024;
  static constexpr size_t kStackSize = 16'384;

 private:
  ContentConsumer& consumer_;
  ReplayRange& range_;
  ReplayCursor& cursor_;
  std::optional<ErrorRecord> error_;
  TaskEvent& done_;
};

}  // namespace scryva
