#pragma once
// Handing a call to the main task and waiting for its result: the host's calls and the
// platform's file calls run only there.

#include <optional>
#include <type_traits>
#include <utility>

#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/error_record.h"
#include "runtime/try_frame.h"

namespace scryva {

// The record of one call that a worker parks for the main task; it lives on the worker's
// stack. The main task runs the call inside a try frame and copies its error here; the
// worker throws the copy as its own. The error is preset to runtime code 1, which stands
// only while the call has produced neither a result nor an error.
template <class Call>
class MainCallRecord {
 public:
  using Result = std::invoke_result_t<Call&>;
  static_assert(!std::is_reference_v<Result>, "main-task calls return values");

  MainCallRecord(EngineContext& ctx, Call& call) : ctx_(ctx), call_(call) {}

  // Runs on the main task.
  static void Trampoline(void* argument) noexcept {
    auto& record = *static_cast<MainCallRecord*>(argument);
    std::optional<ErrorRecord> error = TryRun(record.ctx_, [&] {
      if constexpr (std::is_void_v<Result>) {
        record.call_();
        record.result_ = true;
      } else {
        record.result_.emplace(record.call_());
      }
    });
    if (error) {
      record.failed_ = true;
      record.error_ = *error;
    }
  }

  // Back on the calling task: the result, or the call's error thrown as this task's own.
  Result Take() {
    if (failed_ || !result_) ThrowError(ctx_, error_);
    if constexpr (!std::is_void_v<Result>) return std::move(*result_);
  }

 private:
  EngineContext& ctx_;
  Call& call_;
  bool failed_ = false;
  ErrorRecord error_ = RuntimeError(kOutOfRange);
  std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result_{};
};

// Runs `call` on the main task and returns its result. On the main task it is called at
// once, and its error reaches the caller unchanged. On a worker the call is parked, the main
// task runs it as soon as it resumes (while it runs no other task runs, and the main task's
// drive loops return at once), and the worker resumes with the result, or with the call's
// error thrown with the call's own domain and code. Runtime code 3 when the worker was
// cancelled meanwhile.
template <class Call>
auto CallOnMainTask(EngineContext& ctx, Call&& call) -> std::invoke_result_t<Call&> {
  TaskScheduler& scheduler = ctx.Scheduler();
  if (scheduler.IsOnMainTask()) return call();
  MainCallRecord<std::remove_reference_t<Call>> record(ctx, call);
  scheduler.RunOnMainTask(&MainCallRecord<std::remove_reference_t<Call>>::Trampoline, &record);
  return record.Take();
}

// A function of one, three or four arguments run on the main task (the file calls: close,
// end-of-file and error tests; positioning; block reads).
template <class Function, class A>
auto MainTaskCall1(EngineContext& ctx, Function function, A a) {
  return CallOnMainTask(ctx, [&] { return function(a); });
}

template <class Function, class A, class B, class C>
auto MainTaskCall3(EngineContext& ctx, Function function, A a, B b, C c) {
  return CallOnMainTask(ctx, [&] { return function(a, b, c); });
}

template <class Function, class A, class B, class C, class D>
auto MainTaskCall4(EngineContext& ctx, Function function, A a, B b, C c, D d) {
  return CallOnMainTask(ctx, [&] { return function(a, b, c, d); });
}

}  // namespace scryva
