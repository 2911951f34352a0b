#pragma once
// The viewer on the scripted host with the engine on the machine's clock, for benchmarks and
// probes that measure how the user waits: its timers fire when they are due in real time,
// as a shell's would. The host's own clock (its timers' due times) follows the real one.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/heap.h"
#include "tests/viewer/support/scripted_host.h"

namespace scryva {
class PageSlotRenderer;
class RenderedDocumentView;
class ViewerContext;
}

namespace scryva::testing {

// The shell's budget on a screen of this size: 10 MB and three screen-sized 32-bit bitmaps.
uint64_t ShellMemoryBudget(int32_t width, int32_t height);

class RealTimeViewer {
 public:
  explicit RealTimeViewer(uint64_t memory_budget);
  RealTimeViewer(const RealTimeViewer&) = delete;
  RealTimeViewer& operator=(const RealTimeViewer&) = delete;
  ~RealTimeViewer();

  // Makes the context and starts the viewer with the document view drawn by `renderer`;
  // false when it does not start.
  bool Start(PageSlotRenderer& renderer);
  // The start's timer gone, the document window `width` x `height`, the file opened as the
  // Open command opens it; true when it opened.
  bool Open(const std::string& path, int32_t width, int32_t height);

  ViewerContext& Context() const { return *context_; }
  // The session's document view when it is the rendered one, else null.
  RenderedDocumentView* View() const;

  // Fires the earliest timer when it is due, else sleeps until it is (a millisecond at
  // most). `fire` runs the firing (a caller may wrap it to measure it); true for the
  // time-slice timer.
  void Tick(const std::function<void(bool slice, const std::function<void()>& fire)>& fire);
  void Tick();
  // Ticks until `done` holds; false when `limit_ms` passed first.
  bool TickUntil(const std::function<bool()>& done, double limit_ms);
  // Moves the host's clock up to the real time.
  void SyncHostClock();

  platform::SystemHeap heap;
  platform::SteadyClock engine_clock;
  platform::ManualClock host_clock;
  ScriptedHost host{host_clock};

 private:
  ViewerContext* context_ = nullptr;
};

}  // namespace scryva::testing
