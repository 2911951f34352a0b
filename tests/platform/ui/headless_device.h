#pragma once
// A headless window system for one test: its backend, its world (shared when two programs
// meet) and a record of loops that would have waited for ever.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fonts/font_service.h"
#include "platform/ui/backends/headless_backend.h"
#include "platform/ui/window_system.h"
#include "scryva_build_paths.h"

namespace scryva::ui::testing {

inline std::string ScreensDir() { return SCRYVA_SCREENS_DIR; }

class HeadlessDevice {
 public:
  explicit HeadlessDevice(HeadlessWorld& world, ScreenInfo screen = {}, uint32_t number = 1,
                          platform::FontService* fonts = nullptr)
      : world_(world),
        backend_(world,
                 HeadlessOptions{screen, ScreensDir(),
                                 [this](std::string_view loop) { stuck_.emplace_back(loop); }}),
        system_(backend_, fonts, number) {
    world_.Register(system_);
  }
  ~HeadlessDevice() { world_.Unregister(system_); }

  WindowSystem& System() { return system_; }
  HeadlessBackend& Backend() { return backend_; }
  // Loops that ended because nothing could come.
  const std::vector<std::string>& Stuck() const { return stuck_; }

  // Runs the loop until WM_QUIT or until it would wait with nothing scripted.
  void RunLoop() {
    QueuedMessage m;
    while (system_.GetMessage(m)) {
      system_.TranslateMessage(m);
      system_.DispatchMessage(m);
    }
  }
  // Runs the loop until it has nothing left to do (painting included), timers aside.
  void RunUntilIdle() {
    backend_.SetIdleHook([](WindowSystem& s) {
      s.PostQuitMessage(0);
      return true;
    });
    RunLoop();
    backend_.SetIdleHook(nullptr);
  }

 private:
  HeadlessWorld& world_;
  HeadlessBackend backend_;
  WindowSystem system_;
  std::vector<std::string> stuck_;
};

}  // namespace scryva::ui::testing
