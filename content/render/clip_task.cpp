#include "content/render/clip_task.h"

#include "content/render/page_renderer.h"

namespace scryva {

ClipTask::ClipTask(EngineContext& ctx, const Arguments& arguments, TaskEvent& done)
    : AuxiliaryTask(ctx, done), arguments_(arguments) {}

void ClipTask::Run(EngineContext& ctx) {
  RunAndSignal(ctx, [&] {
    const Arguments& a = arguments_;
    a.renderer->ApplyClipAndReplay(*a.cursor, a.visible, a.first, a.end, a.clip_rule);
  });
}

}  // namespace scryva
