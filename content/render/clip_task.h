#pragma once
// Deep clip nesting continued on a fresh task stack: every clip replays the rest of its range
// one level deeper, so a page of many clips would otherwise run out of a worker's stack.

#include <cstdint>
#include <optional>

#include "content/consumer/content_consumer.h"
#include "runtime/error_record.h"
#include "runtime/task.h"

namespace scryva {

class PageRenderer;
class TaskEvent;

// Applies one clip and replays the rest of its range on its own stack for a renderer whose
// task's stack is nearly used. The starting task waits on `done` and then rethrows the error
// the task stored, if any.
class ClipTask final : public Task {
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
  const std::optional<ErrorRecord>& StoredError() const { return error_; }

  static constexpr size_t kArenaBlockSize = 4096;
  static constexpr size_t kArenaLargeThreshold = 1024;
  static constexpr size_t kStackSize = 16'384;

 private:
  Arguments arguments_;
  std::optional<ErrorRecord> error_;
  TaskEvent& done_;
};

}  // namespace scryva
