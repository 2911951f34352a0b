#pragma once
// A viewer context over the scripted host, a test heap and the manual clock.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/test_heap.h"
#include "runtime/engine_context.h"
#include "scryva_build_paths.h"
#include "tests/support/test_task.h"
#include "tests/viewer/support/scripted_host.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/start/create_viewer_context.h"

namespace scryva::testing {

// A clock over the host's manual clock that moves it on by a fixed step at every reading, as
// if every reading took that long.
class SteppingClock final : public platform::Clock {
 public:
  SteppingClock(platform::ManualClock& base, uint64_t step) : base_(base), step_(step) {}
  uint64_t Now() override {
    base_.Advance(step_);
    return base_.Now();
  }
  uint64_t Frequency() override { return base_.Frequency(); }

 private:
  platform::ManualClock& base_;
  uint64_t step_;
};

class ViewerFixture : public ::testing::Test {
 protected:
  ~ViewerFixture() override { Destroy(); }

  // Builds the context with the mode flags; the host's answers may be set before.
  void Create(uint32_t mode_flags = 15) {
    platform::Clock* clock = engine_clock_ != nullptr ? engine_clock_ : &clock_;
    context_ = CreateViewerContext(host_, mode_flags, platform::Services{&heap_, clock});
    ASSERT_NE(context_, nullptr);
    host_.Attach(context_->Engine());
    host_.modal_context = context_;
  }
  void Destroy() {
    host_.modal_context = nullptr;
    DeleteViewerContext(context_);
    context_ = nullptr;
    host_.Detach();
  }

  // Runs `body` on a worker and gives it time slices from the host's timer until it ends.
  void OnWorker(const std::function<void(EngineContext&)>& body) {
    bool done = false;
    TaskHandle task = StartFunctionTask(Engine(), [&](EngineContext& ctx) {
      body(ctx);
      done = true;
    });
    host_.FireTimersUntil([&] { return done; });
  }

  ViewerContext& Context() { return *context_; }
  ViewerSession& Session() { return context_->Session(); }
  EngineContext& Engine() { return context_->Engine(); }

  // Where the tests' pictures go.
  static std::string ScreenPath(const std::string& name) {
    return std::string(SCRYVA_SCREENS_DIR) + "/" + name;
  }

  platform::TestHeap heap_;
  platform::ManualClock clock_;
  // Set before Create: the clock the engine reads, in place of the host's.
  platform::Clock* engine_clock_ = nullptr;
  ScriptedHost host_{clock_};
  ViewerContext* context_ = nullptr;
};

}  // namespace scryva::testing
