#pragma once
// An engine context over a test heap and a manual clock, for unit tests.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/test_heap.h"
#include "runtime/engine_client.h"
#include "runtime/engine_context.h"
#include "runtime/error_record.h"

namespace scryva::testing {

// Counts the scheduler's notifications and keeps a stand-in for the viewer's time-slice
// timer: made when tasks wait and it does not exist yet, destroyed when no task can run and
// it exists. Input is "pending" when a test says so.
class FakeEngineClient final : public EngineClient {
 public:
  void OnTasksPending() override {
    ++tasks_pending;
    if (!timer_running) {
      timer_running = true;
      ++timers_made;
    }
  }
  void OnNoTaskRunnable() override {
    ++no_task_runnable;
    timer_running = false;
  }
  bool IsInputPending() override { return input_pending; }

  int tasks_pending = 0;
  int no_task_runnable = 0;
  bool timer_running = false;
  int timers_made = 0;
  bool input_pending = false;
};

// Owns everything a context is built over; members are public so that tests can steer them.
class TestEngine {
 public:
  TestEngine();
  ~TestEngine();

  EngineContext& Context() { return *ctx; }

  platform::TestHeap heap;
  platform::ManualClock clock;
  FakeEngineClient client;
  std::unique_ptr<EngineContext> ctx;
};

// Runs `body` in a try frame of `ctx` and returns the error it raised, if any.
std::optional<ErrorRecord> CaptureError(EngineContext& ctx, const std::function<void()>& body);

}  // namespace scryva::testing

// Asserts that `statement` raises the engine error (domain, code).
#define EXPECT_ENGINE_ERROR(ctx, statement, expected_domain, expected_code)                \
  do {                                                                                     \
    auto scryva_error_ = ::scryva::testing::CaptureError((ctx), [&] { statement; });       \
    ASSERT_TRUE(scryva_error_.has_value()) << "no error raised by " #statement;            \
    EXPECT_STREQ(scryva_error_->domain, (expected_domain));                                \
    EXPECT_EQ(scryva_error_->code, (expected_code));                                       \
  } while (0)

// Asserts that `statement` raises "velantria_runtime" with the given code.
#define EXPECT_RUNTIME_ERROR(ctx, statement, expected_code) \
  EXPECT_ENGINE_ERROR(ctx, statement, ::scryva::kRuntimeDomain, expected_code)

// Asserts that `statement` completes without an engine error.
#define EXPECT_NO_ENGINE_ERROR(ctx, statement)                                             \
  do {                                                                                     \
    auto scryva_error_ = ::scryva::testing::CaptureError((ctx), [&] { statement; });       \
    EXPECT_FALSE(scryva_error_.has_value())                                                \
        << #statement " raised " << scryva_error_->domain << " " << scryva_error_->code;   \
  } while (0)
