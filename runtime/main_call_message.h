#pragma once
// Calls that workers post to the main task's queue and wait for.

#include <optional>
#include <type_traits>
#include <utility>

#include "runtime/error_record.h"
#include "runtime/queue_item.h"
#include "runtime/task_event.h"

namespace scryva {

class EngineContext;

// A call for the main task, run by its drive loops (RunQueuedMainCalls). Unlike a parked call
// (RunOnMainTask) it may take long and may itself let other tasks run, for instance while a
// dialog is up. Subclasses provide the call as Run. The message lives on the poster's stack:
// the poster waits until the call is over, even when it is cancelled meanwhile.
class MainCallMessage : public QueueItem {
 public:
  explicit MainCallMessage(EngineContext& ctx) : ctx_(ctx), done_(ctx, /*manual_reset=*/true) {}

  // On the main task: takes the message out of the queue, runs its call inside a try frame,
  // keeps the call's error, and signals the poster.
  void Dispatch();

  bool IsDone() const { return done_.IsSignalled(); }
  bool IsRunning() const { return running_; }
  // The error the call ended with, if any.
  const std::optional<ErrorRecord>& Error() const { return error_; }

 private:
  friend void PostMainCallAndWait(EngineContext& ctx, MainCallMessage& message);

  EngineContext& ctx_;
  TaskEvent done_;
  std::optional<ErrorRecord> error_;
  bool running_ = false;
};

// On the main task: runs the queued messages, newest first, until the queue is empty.
void RunQueuedMainCalls(EngineContext& ctx);

// Runs the message's call on the main task. On the main task itself the call runs at once and
// its error reaches the caller unchanged. On another task the message joins the head of the
// main-call queue and the task waits until a drive loop of the main task has run it; the
// call's error is then thrown on the poster with its own domain and code. A poster cancelled
// while waiting gets runtime code 3: at once while its message is still queued (the call
// never runs), after the call otherwise.
void PostMainCallAndWait(EngineContext& ctx, MainCallMessage& message);

// The same for a callable; returns what it returns.
template <class Call>
auto PostMainCallAndWait(EngineContext& ctx, Call&& call) -> std::invoke_result_t<Call&> {
  using Result = std::invoke_result_t<Call&>;
  static_assert(!std::is_reference_v<Result>, "main-task calls return values");
  class CallMessage final : public MainCallMessage {
   public:
    CallMessage(EngineContext& context, Call& function)
        : MainCallMessage(context), function_(function) {}
    void Run(EngineContext&) override {
      if constexpr (std::is_void_v<Result>) {
        function_();
      } else {
        result_.emplace(function_());
      }
    }
    Call& function_;
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result_{};
  };
  CallMessage message(ctx, call);
  PostMainCallAndWait(ctx, message);
  if constexpr (!std::is_void_v<Result>) return std::move(*message.result_);
}

}  // namespace scryva
