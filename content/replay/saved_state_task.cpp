#include "content/replay/saved_state_task.h"

#include "content/replay/display_list_replay.h"

namespace scryva {

SavedStateTask::SavedStateTask(EngineContext& ctx, ContentConsumer& consumer,
                               ReplayRange& range, ReplayCursor& cursor, TaskEvent& done)
    : AuxiliaryTask(ctx, done), consumer_(consumer), range_(range), cursor_(cursor) {}

void SavedStateTask::Run(EngineContext& ctx) {
  RunAndSignal(ctx, [&] { RunSavedStateRange(consumer_, range_, cursor_); });
}

}  // namespace scryva
