#include "content/render/clip_task.h"

#include "content/render/page_renderer.h"
#include "runtime/arena.h"
#include "runtime/task_event.h"
#include "runtime/try_frame.h"

namespace scryva {

ClipTask::ClipTask(EngineContext& ctx, const Arguments& arguments, TaskEvent& done)
    : Task(ctx, kArenaBlockSize, kArenaLargeThreshold, kStackSize),
      arguments_(arguments),
      done_(done) {}

void ClipTask::Run(EngineContext& ctx) {
  error_ = TryRun(ctx, [&] {
    ArenaCheckpoint checkpoint(TransientArena());
    const Arguments& a = arguments_;
    a.renderer->ApplyClipAndReplay(*a.cursor, a.visible, a.first, a.end, a.clip_rule);
  });
  done_.Set();
}

}  // namespace scryva
