#include "content/replay/saved_state_task.h"

#include "content/replay/display_list_replay.h"
#include "runtime/arena.h"
#include "runtime/task_event.h"
#include "runtime/try_frame.h"

namespace scryva {

SavedStateTask::SavedStateTask(EngineContext& ctx, ContentConsumer& consumer,
                               ReplayRange& range, ReplayCursor& cursor, TaskEvent& done)
    : Task(ctx, kArenaBlockSize, kArenaLargeThreshold, kStackSize),
      consumer_(consumer),
      range_(range),
      cursor_(cursor),
      done_(done) {}

void SavedStateTask::Run(EngineContext& ctx) {
  error_ = TryRun(ctx, [&] {
    ArenaCheckpoint checkpoint(TransientArena());
    RunSavedStateRange(consumer_, range_, cursor_);
  });
  done_.Set();
}

}  // namespace scryva
