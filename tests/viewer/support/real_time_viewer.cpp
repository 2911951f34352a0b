#include "tests/viewer/support/real_time_viewer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/viewer/support/probe_viewer.h"
#include "viewer/open/open_command.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/start/create_viewer_context.h"
#include "viewer/start/viewer_start.h"
#include "viewer/view/rendered_document_view.h"

namespace scryva::testing {

uint64_t ShellMemoryBudget(int32_t width, int32_t height) {
  return 10'485'760 + 3 * static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
}

RealTimeViewer::RealTimeViewer(uint64_t memory_budget) {
  host.memory_budget = memory_budget;
  SyncHostClock();
}

RealTimeViewer::~RealTimeViewer() {
  if (context_ == nullptr) return;
  DeleteViewerContext(context_);
  host.Detach();
}

bool RealTimeViewer::Start(PageSlotRenderer& renderer) {
  context_ = CreateViewerContext(host, 15, platform::Services{&heap, &engine_clock});
  if (context_ == nullptr) return false;
  host.Attach(context_->Engine());
  ViewerSession& session = context_->Session();
  session.make_document_view = &MakeRenderedDocumentView;
  session.page_slot_renderer = &renderer;
  return ViewerOpenPath(*context_, nullptr);
}

bool RealTimeViewer::Open(const std::string& path, int32_t width, int32_t height) {
  ViewerSession& session = context_->Session();
  EngineContext& ctx = context_->Engine();
  HostCallDestroyTimer(ctx, session.Host(), session.start_timer);
  HostCallSetWindowRect(ctx, session.Window(kDocumentWindow), {0, 0, width, height});
  const std::u16string wide = WidenPath(path);
  SyncHostClock();
  return OpenDocumentByPath(session, wide.c_str());
}

RenderedDocumentView* RealTimeViewer::View() const {
  return dynamic_cast<RenderedDocumentView*>(context_->Session().document_view.Get());
}

void RealTimeViewer::SyncHostClock() {
  const auto now = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::steady_clock::now().time_since_epoch())
          .count());
  if (now > host_clock.Now()) host_clock.Set(now);
}

void RealTimeViewer::Tick(
    const std::function<void(bool slice, const std::function<void()>& fire)>& fire) {
  SyncHostClock();
  const ScriptedTimer* next = nullptr;
  for (int i = 0; i < host.LiveTimers(); ++i) {
    const ScriptedTimer* timer = host.TimerAt(i);
    if (timer != nullptr && timer->alive && (next == nullptr || timer->due < next->due))
      next = timer;
  }
  // Nothing due: a shell's loop would wait for the next message.
  const uint64_t wait = next == nullptr ? 200'000
                        : next->due > host_clock.Now() ? next->due - host_clock.Now()
                                                        : 0;
  if (wait > 0) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<uint64_t>(wait, 1'000'000)));
    return;
  }
  fire(next == context_->Session().time_slice_timer, [&] { host.FireNextTimer(); });
}

void RealTimeViewer::Tick() {
  Tick([](bool, const std::function<void()>& fire) { fire(); });
}

bool RealTimeViewer::TickUntil(const std::function<bool()>& done, double limit_ms) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() > limit_ms)
      return false;
    Tick();
  }
  return true;
}

}  // namespace scryva::testing
